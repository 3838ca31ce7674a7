/* Counting words for the hello example. */
#include "count.h"

#include <ctype.h>

/* Counts a word at each non-space character that follows a space or the string's start. For
   example, "  a bc" gives 2. */
int count_words(const char *text)
{
    int words = 0;
    int inside = 0;
    for (; *text; ++text) {
        if (isspace((unsigned char)*text)) {
            inside = 0;
        } else if (!inside) {
            inside = 1;
            ++words;
        }
    }
    return words;
}
