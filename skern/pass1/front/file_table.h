// The file table of skern1: one entry per distinct file name of the run
// (modules, headers, indirect option files), numbered in the order of
// creation. The number is the file number of the usage records. Each entry
// also carries the two line sets of the header-repeat filter and the marks
// the record writer reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skern1 {

// Kind flags of a file entry (the module loop sets them).
enum FileFlag : unsigned {
  kFileCpp = 0x02,            // module is C++
  kFileModule = 0x10,         // named as a module
  kFileDefaultExt = 0x20,     // name came from trying default extensions
  kFileLob = 0x40,            // name ends in .lob
  kFileIndirect = 0x80,       // indirect option file
  kFileLibraryModule = 0x400, // module processed under the library flag
};

// A growable bit set of line numbers. Line 0, negative lines and lines past
// kMaxLine (only a #line can reach them) are never members: the filter then
// keeps their records rather than spend memory on them.
class LineSet {
 public:
  static constexpr long kMaxLine = 1L << 24;

  bool test(long line) const {
    if (line <= 0) return false;
    std::size_t w = static_cast<std::size_t>(line) >> 6;
    return w < words_.size() && (words_[w] >> (line & 63)) & 1;
  }
  void set(long line) {
    if (line <= 0 || line > kMaxLine) return;
    std::size_t w = static_cast<std::size_t>(line) >> 6;
    if (w >= words_.size()) words_.resize(w + 1 + (w >> 1), 0);
    words_[w] |= std::uint64_t(1) << (line & 63);
  }
  // Adds every member of `other`.
  void merge(const LineSet& other) {
    if (other.words_.size() > words_.size()) words_.resize(other.words_.size(), 0);
    for (std::size_t i = 0; i < other.words_.size(); ++i) words_[i] |= other.words_[i];
  }
  // Empties the set but keeps its storage.
  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  bool empty() const {
    for (auto w : words_)
      if (w) return false;
    return true;
  }

 private:
  std::vector<std::uint64_t> words_;
};

struct FileEntry {
  int number = 0;              // file number of the usage records, from 0
  std::string name;            // the name as written (normalised separators)
  std::string directory;       // the directory it was found in, as written ("" none)
  std::string path;            // the full path of the file ("" until it is opened)
  std::string annotation;      // module annotation from the module word
  unsigned flags = 0;          // FileFlag bits

  // Library marks.
  bool classified = false;     // the library-header rule has been applied
  bool library_header = false; // records of kind 4, library suppressions
  bool other_header = false;   // classified, and found not to be a library header
  bool library_module = false; // a module read as a library module
  bool found_in_directory = false; // found through an -i or INCLUDE directory

  bool read_to_end = false;    // read to its end at least once in this run
  bool name_published = false; // its name has gone out in a kind 2/4/6 record

  // Header-repeat filter: the lines processed during the current inclusion,
  // and the lines already recorded by earlier inclusions.
  LineSet lines_current;
  LineSet lines_recorded;

  // Ends one inclusion: the lines of this inclusion count as recorded from
  // now on.
  void end_inclusion() {
    lines_recorded.merge(lines_current);
    lines_current.clear();
  }
};

class FileTable {
 public:
  // The entry of `name`, or nullptr.
  FileEntry* find(std::string_view name);
  // The entry of `name`, created (with the next number) if it is new.
  FileEntry& enter(std::string_view name);
  // The entry with file number `number`, or nullptr.
  FileEntry* at(int number);
  std::size_t size() const { return entries_.size(); }

  // The name of a file as messages and records print it: the full path when
  // `full_names` (flag ffn) is on or the file was found through a directory,
  // else the directory as written joined with the name.
  static std::string printed_name(const FileEntry& f, bool full_names);

 private:
  std::deque<FileEntry> entries_;  // a deque: entries never move
  std::unordered_map<std::string, int> index_;
};

}  // namespace skern1
