// skern2, the second pass of the cross-reference chain. Started by skern1
// (or by skern with -xx) as: skern2 $ <record file> <pass-2 option file>.
#include "pass2.h"

int main(int argc, char** argv) { return skern2::run_skern2(argc, argv); }
