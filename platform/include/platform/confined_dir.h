// Files inside one folder and never outside it. Every path is taken relative
// to the opened folder and walked one component at a time; no component is
// reached through a symbolic link (on Windows, through any reparse point:
// symbolic links and junctions), so a link planted inside the folder cannot
// send a write elsewhere. The folder itself may be reached through links:
// it is the one the caller chose.
//
// Relative paths are '/'-separated, with no empty, "." or ".." component
// (callers check them first; anything else is refused).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace plat {

class ConfinedDir {
 public:
  // Opens the existing folder `root`; nullptr when it cannot be opened.
  static std::unique_ptr<ConfinedDir> open(const std::string& root);
  ~ConfinedDir();
  ConfinedDir(const ConfinedDir&) = delete;
  ConfinedDir& operator=(const ConfinedDir&) = delete;

  // Creates every missing folder of `relative` (all its components are
  // folders); false when one is not a folder or is a link.
  bool make_dirs(const std::string& relative);
  // Opens an existing regular file for reading in binary mode; nullptr when
  // it is missing, not a regular file, or a component is a link.
  std::FILE* open_read(const std::string& relative);
  // Creates (or empties) a regular file for writing in binary mode, never
  // through a link; an `executable` file may be started as a program.
  std::FILE* create_write(const std::string& relative, bool executable);
  // Renames a file inside the folder, replacing the target (a link at the
  // target is itself replaced, never followed).
  bool rename(const std::string& from, const std::string& to);
  // Deletes a file inside the folder.
  bool remove(const std::string& relative);

  struct Impl;

 private:
  explicit ConfinedDir(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
