# Cross build of the 64-bit Windows programs (druvget, druvdl, the stand-in
# bridge client and host) with MinGW-w64, tested under Wine.
#   cmake -S . -B build/win64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DTT_SKERN=OFF
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TT_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
