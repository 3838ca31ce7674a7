/* The hello example: greets whoever is named on the command line and counts the words. */
#include "count.h"
#include "greet.h"

#include <stdio.h>

int main(int argc, char **argv)
{
    const char *name = argc > 1 ? argv[1] : "world";
    greet(name);
    printf("\"%s\" has %d word%s.\n", name, count_words(name),
           count_words(name) == 1 ? "" : "s");
#ifdef DEBUG
    printf("(debug build)\n");
#else
    printf("(release build)\n");
#endif
    return 0;
}
