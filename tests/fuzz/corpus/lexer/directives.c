#define X \
 1
#if 0
skipped
#if
 a /* open
