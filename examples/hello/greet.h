/* Greetings for the hello example. */
#ifndef GREET_H
#define GREET_H

/* Writes a greeting for `name` to standard output. */
void greet(const char *name);

#endif
