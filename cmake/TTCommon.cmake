# Shared compiler settings for every target of the tree.

set(TT_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(TT_SANITIZE)
  add_compile_options(-fsanitize=${TT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TT_SANITIZE})
endif()

# tt_target_defaults(<target>): warnings and the platform include path.
function(tt_target_defaults target)
  target_compile_options(${target} PRIVATE ${TT_WARNINGS})
endfunction()

# Programs land in one folder per build tree so that a program can find the
# programs it starts beside itself, as the installed product does.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# tt_add_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target fuzz_<name>,
# built only with TT_FUZZ (clang). Its seed corpus is tests/fuzz/corpus/<name>.
function(tt_add_fuzzer name)
  if(NOT TT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  add_dependencies(fuzz_all fuzz_${name})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
endfunction()

# Libraries used by fuzz targets need coverage instrumentation too. The fuzz
# tree builds only the target fuzz_all (every fuzz target and what it links):
# other programs of an instrumented tree would lack the fuzzer's run-time.
if(TT_FUZZ)
  add_custom_target(fuzz_all)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tt_add_if_present(<dir>...): adds each sub-folder that has a CMakeLists.txt,
# so the tree grows part by part.
macro(tt_add_if_present)
  foreach(_tt_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_tt_dir}/CMakeLists.txt)
      add_subdirectory(${_tt_dir})
    endif()
  endforeach()
endmacro()
