// Loading a library and looking up its functions by name.
#pragma once

#include <string>

namespace plat {

using LibraryHandle = void*;

// Loads the library at `path`; nullptr on failure (library_error() tells why).
LibraryHandle load_library(const std::string& path);

// Looks up a function or object by its exported name; nullptr when absent.
void* find_symbol(LibraryHandle lib, const char* name);

// Unloads a library loaded by load_library; false when the system refused
// (or `lib` is null).
bool free_library(LibraryHandle lib);

// The text of the last loading or lookup failure ("" when none).
std::string library_error();

// The file name a library of the product has on this platform:
// "lib<base>.so" on POSIX, "<base>.dll" on Windows.
std::string library_file_name(const std::string& base);

}  // namespace plat
