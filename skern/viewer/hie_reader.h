// Reading a .hie file. The reader trusts nothing in it: it follows the
// encoded addresses (block index * 65536 + offset) of the pool image and
// checks each against the blocks the file holds, walks every list at most
// once, and answers a damaged file with a message that says what is wrong
// and where.
#pragma once

#include <string>
#include <string_view>

#include "hierarchy.h"

namespace arbro {

// Reads the bytes of a .hie file into `out`; false with `error` set when
// they are not a well-formed .hie file.
bool read_hie(std::string_view bytes, Hierarchy& out, std::string& error);

// Reads the file `name`; false with `error` set when it cannot be read or
// is damaged.
bool read_hie_file(const std::string& name, Hierarchy& out, std::string& error);

}  // namespace arbro
