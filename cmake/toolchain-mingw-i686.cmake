# Cross build of the 32-bit Windows programs (skern, skern1, skern2, parabrig
# and the stand-in parametric library) with MinGW-w64, tested under Wine.
#   cmake -S . -B build/win32 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DTT_DOWNLOAD=OFF
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TT_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
