// The current source position: the file, line and column the reader is at,
// and the text of that line. There is one per run: the lexer owns it and
// keeps it current as it reads; the message layer, the record writer and
// the symbol table refer to it.
#pragma once

#include <string>
#include <string_view>

namespace skern1 {

struct FileEntry;

struct SourcePosition {
  const FileEntry* entry = nullptr;  // the current file's entry; null: no file
  std::string file;                  // file name as printed; empty: no current position
  std::string file_as_written;       // the name as it was written (for -efile)
  long line = 0;                     // 0: not on a line
  int column = 0;                    // counted from 0
  std::string_view source_line;      // text of the current line, without its line end
  bool in_macro = false;             // the position is inside a macro expansion
  bool in_library = false;           // inside a library header, or the library flag is on

  // The position of a reader that reads nothing.
  static const SourcePosition& nowhere() {
    static const SourcePosition none;
    return none;
  }
};

}  // namespace skern1
