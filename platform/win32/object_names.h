// Names of the session's named objects (file mappings, mutexes). The
// programs' names are used as they are; a test run that gives itself a
// namespace of its own through TT_OBJECT_DIR gets every name qualified by a
// tag of that directory instead, so that runs side by side never share an
// object, as they do not on POSIX.
#pragma once

#include <string>

namespace plat {
namespace win32 {

std::string session_object_name(const std::string& name);

}  // namespace win32
}  // namespace plat
