#include <stdio.h>
#include "hello.h"

int print_line(const char *text)
{
    return printf("hello, %s\n", text) > 0;
}
