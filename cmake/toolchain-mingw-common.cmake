# The part both Windows cross toolchains share; included by
# toolchain-mingw-i686.cmake and toolchain-mingw-x86_64.cmake after they set
# TT_MINGW_TRIPLE. The programs are linked statically so they need no MinGW
# run-time libraries beside them, and tests run under Wine through CTest's
# emulator setting.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-rules.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# GoogleTest is built from the sources Debian's googletest package installs,
# so that it matches the target.
set(TT_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest" FORCE)

# The emulator: Wine with a prefix of this tree's own (created on first use,
# once, even when many tests start together), no debug chatter, no Mono or
# Gecko installers, no debugger attached to a crashing program (it would wait
# forever; the program ends with an error status instead), and the null
# graphics driver so that windows need no display. The toolchain file is also read for try_compile projects; only the
# top-level tree writes the wrapper.
if(NOT CMAKE_BINARY_DIR MATCHES "/CMakeFiles/CMakeScratch/|/CMakeFiles/CMakeTmp")
  set(TT_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(TT_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
  file(WRITE "${TT_WINE_RUN}" "#!/bin/sh
# Runs a Windows program of this tree under Wine (written by the toolchain file).
export WINEPREFIX='${TT_WINE_PREFIX}'
export WINEDEBUG=-all
# The tree's own libraries are found as rpath finds them natively.
export WINEPATH='Z:${CMAKE_BINARY_DIR}/bin;Z:${CMAKE_BINARY_DIR}/Dlls'
export WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f \"$WINEPREFIX/.tt-ready\" ]; then
  (
    flock 9
    if [ ! -f \"$WINEPREFIX/.tt-ready\" ]; then
      wineboot -i >/dev/null 2>&1 &&
      wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f >/dev/null 2>&1 &&
      wineserver -w &&
      touch \"$WINEPREFIX/.tt-ready\"
    fi
  ) 9>\"$WINEPREFIX.lock\"
fi
exec wine \"$@\"
")
  file(CHMOD "${TT_WINE_RUN}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TT_WINE_RUN}")
endif()
