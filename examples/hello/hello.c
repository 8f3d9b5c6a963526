/* A small C project for trying the cross-reference tool. */
#include "hello.h"

static int count;

int greet(const char *name)
{
    count = count + 1;
    return print_line(name);
}

int main(void)
{
    greet("world");
    return count == 1 ? 0 : 1;
}
