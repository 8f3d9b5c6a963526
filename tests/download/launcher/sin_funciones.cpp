// A host library that lacks every operation (druvget's missing-function test).
#include "druvhost/tipos.h"

extern "C" DRUVHOST_API int druvtest_nada(void) { return 0; }
