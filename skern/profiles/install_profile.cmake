# Installs one generated compiler profile, its option file and its header,
# into the folder of the installed programs. Both name files by full path
# (the option file its header for -header and +libh, both the command that
# regenerates them), so the folder the build wrote them to is replaced by
# the installed one. Run by `cmake --install`, with
#   TT_PROFILE      the built option file (profile-NAME.lnt)
#   TT_PROFILE_DIR  the folder the build wrote it to, as the profile names it
#   TT_PROFILE_DEST the programs' folder, relative to the install prefix
# and DESTDIR, when set in the environment, before every installed path.
if(IS_ABSOLUTE "${TT_PROFILE_DEST}")
  set(_to "${TT_PROFILE_DEST}")
else()
  set(_to "${CMAKE_INSTALL_PREFIX}/${TT_PROFILE_DEST}")
endif()
string(REGEX REPLACE "\\.lnt$" ".h" _header "${TT_PROFILE}")
foreach(_file "${TT_PROFILE}" "${_header}")
  get_filename_component(_name "${_file}" NAME)
  set(_target "$ENV{DESTDIR}${_to}/${_name}")
  message(STATUS "Installing: ${_target}")
  file(READ "${_file}" _text)
  string(REPLACE "${TT_PROFILE_DIR}/" "${_to}/" _text "${_text}")
  file(WRITE "${_target}" "${_text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_target}")
endforeach()
