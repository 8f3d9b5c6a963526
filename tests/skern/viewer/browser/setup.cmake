# Prepares the browser test's folder: the script, its package files and
# the packages of package-lock.json (npm ci, again only when the lock file
# changed). Run as the CTest fixture of the browser test.
file(MAKE_DIRECTORY "${DIR}")
foreach(_f package.json package-lock.json page_test.mjs)
  configure_file("${SRC}/${_f}" "${DIR}/${_f}" COPYONLY)
endforeach()
file(SHA256 "${SRC}/package-lock.json" _want)
set(_stamp "${DIR}/node_modules/.arbro-lock-sha256")
if(EXISTS "${_stamp}")
  file(READ "${_stamp}" _have)
endif()
if(NOT "${_have}" STREQUAL "${_want}")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${DIR}")
  endif()
  file(WRITE "${_stamp}" "${_want}")
endif()
