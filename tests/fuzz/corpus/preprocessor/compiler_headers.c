#if __has_include(<a.h>) || defined(X) || __has_builtin(y)
#endif
_Pragma("once") u8"x" u'a'
#define D defined(X)
#if D
#endif
#include_next <z.h>
#warning w
