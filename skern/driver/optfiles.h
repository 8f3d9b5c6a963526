// The three temporary files of the driver: the late file SKERN000.TMP, the
// pass-2 option file SKERN001.TMP and the pass-1 option file SKERN002.TMP.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "driver.h"

namespace skern::driver {

struct TempFile {
  std::string name;           // full name: temporary directory and fixed name
  std::FILE* file = nullptr;  // open while being written
  bool created = false;       // this run created it (only then is it deleted)
};

class TempFiles : public OptionSink {
 public:
  static constexpr const char* kLateName = "SKERN000.TMP";
  static constexpr const char* kPass2Name = "SKERN001.TMP";
  static constexpr const char* kPass1Name = "SKERN002.TMP";

  // The temporary directory: the settings' `tmp`, else TMP, else TEMP, else
  // the current directory ("").
  static std::string directory(const std::string& settings_tmp);

  // Creates the three files in `dir`. A file cannot be created, or a
  // symbolic link sits at the fixed name: U23 and abnormal end.
  void create(const std::string& dir);

  // Writes one line; U24 and abnormal end when it cannot be written.
  void line(Dest dest, std::string_view text) override;

  // Closes one file; U25 and abnormal end when that fails.
  void close(TempFile& f);

  // Copies the late file's lines to the end of the pass-1 option file, then
  // closes and deletes the late file.
  void append_late_to_pass1();

  // Closes all three files without checks and deletes those created.
  void discard_all();

  // The clean-up of an abnormal end: closes the files, deletes the pass-2
  // option file, and the late file unless `keep_late`; the pass-1 option
  // file stays.
  void abnormal_cleanup(bool keep_late);

  TempFile& of(Dest dest);

  TempFile late, pass2, pass1;
};

}  // namespace skern::driver
