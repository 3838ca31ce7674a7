/* Counting words for the hello example. */
#ifndef COUNT_H
#define COUNT_H

/* The number of blank-separated words in `text`. */
int count_words(const char *text);

#endif
