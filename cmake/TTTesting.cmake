# GoogleTest for the test suites. A native build uses the system package; a
# build for another target (32-bit, cross) builds GoogleTest from the sources
# Debian's googletest package installs, so both halves match the target ABI.
# Without TT_TESTS, tt_add_gtest does nothing, so test folders can still be
# read for their fuzz targets.
if(NOT TT_TESTS)
  function(tt_add_gtest name)
  endfunction()
  return()
endif()
enable_testing()
include(GoogleTest)

option(TT_GTEST_FROM_SOURCE "Build GoogleTest from /usr/src/googletest" OFF)
if(NOT TT_GTEST_FROM_SOURCE)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    set(TT_GTEST_FROM_SOURCE ON)
  endif()
endif()
if(TT_GTEST_FROM_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Recent GoogleTest sources define these aliases themselves.
  foreach(_tt_gt gtest gtest_main gmock)
    if(NOT TARGET GTest::${_tt_gt})
      add_library(GTest::${_tt_gt} ALIAS ${_tt_gt})
    endif()
  endforeach()
endif()

# tt_add_gtest(<name> SOURCES ... LIBS ...): one test executable, each of its
# tests registered with CTest. Tests find the built programs through
# TT_BIN_DIR in their environment.
function(tt_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tt_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "TT_BIN_DIR=${CMAKE_BINARY_DIR}/bin;TT_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
