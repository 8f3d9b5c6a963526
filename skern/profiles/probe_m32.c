/* The 32-bit C library headers are there when this preprocesses with -m32. */
#include <stdio.h>
