#ifndef HELLO_H
#define HELLO_H
int print_line(const char *text);
int greet(const char *name);
#endif
