# Loaded by the Windows toolchains after CMake's own platform rules: libraries
# are named as the programs look for them (plat::library_file_name gives
# "<base>.dll"), without MinGW's "lib" prefix. Import libraries keep theirs.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
