// Creating, writing and closing the temporary files.
#include "optfiles.h"

#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "skern/diagnostics.h"

namespace skern::driver {

using skern::issue;
using skern::Msg;

namespace {

// The result of fclose is ignored because this serves the clean-up paths. Clearing the handle
// makes a second call do nothing.
void close_quietly(TempFile& f) {
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
}

// Close the file first, since some platforms refuse to delete an open one. Clearing `created`
// keeps a later clean-up from deleting the name again.
void delete_created(TempFile& f) {
  if (f.created) plat::delete_file(f.name);
  f.created = false;
}

}  // namespace

// A variable that is set but empty counts as unset, so an empty TMP lets TEMP decide.
std::string TempFiles::directory(const std::string& settings_tmp) {
  if (!settings_tmp.empty()) return settings_tmp;
  for (const char* var : {"TMP", "TEMP"})
    if (auto v = plat::get_env(var); v && !v->empty()) return *v;
  return "";
}

void TempFiles::create(const std::string& dir) {
  std::string prefix = plat::with_trailing_separator(dir);
  late.name = prefix + kLateName;
  pass2.name = prefix + kPass2Name;
  pass1.name = prefix + kPass1Name;
  for (TempFile* f : {&late, &pass2, &pass1}) {
    // The names are fixed and the directory may be shared: never follow a
    // link planted there, and keep the files private to the user.
    f->file = plat::create_file_nofollow(f->name, plat::OpenMode::CreateUpdateText);
    if (!f->file) {
      issue(Msg::U23);
      skern::abnormal_end();
    }
    // Set only after the open succeeded, so that clean-up leaves alone a file this run could not
    // create.
    f->created = true;
  }
}

TempFile& TempFiles::of(Dest dest) {
  switch (dest) {
    case Dest::Late: return late;
    case Dest::P2: return pass2;
    case Dest::P1: break;
  }
  return pass1;
}

void TempFiles::line(Dest dest, std::string_view text) {
  TempFile& f = of(dest);
  // A file already closed counts as a write failure, so lines for a destination must be written
  // before its close.
  if (!f.file || std::fwrite(text.data(), 1, text.size(), f.file) != text.size() ||
      std::fputc('\n', f.file) == EOF) {
    issue(Msg::U24);
    skern::abnormal_end();
  }
}

void TempFiles::close(TempFile& f) {
  if (!f.file) return;
  std::FILE* file = f.file;
  // Cleared before fclose because the abnormal end runs abnormal_cleanup, which would otherwise
  // close the same handle again.
  f.file = nullptr;
  // Output is buffered, so a full disk may show only here.
  if (std::fclose(file) != 0) {
    issue(Msg::U25);
    skern::abnormal_end();
  }
}

void TempFiles::append_late_to_pass1() {
  // The late file was written through this same handle; C requires repositioning between writing
  // and reading. The pass-1 file must still be open here.
  std::rewind(late.file);
  std::string text;
  bool failed = false;
  // Lines are copied whole, however long, so that no option is split.
  while (read_text_line(late.file, text, failed)) line(Dest::P1, text);
  // The loop also stops on a read error, and only `failed` tells that from the end of the file.
  if (failed) {
    issue(Msg::U24);
    skern::abnormal_end();
  }
  close(late);
  delete_created(late);
}

void TempFiles::discard_all() {
  for (TempFile* f : {&late, &pass2, &pass1}) {
    close_quietly(*f);
    delete_created(*f);
  }
}

void TempFiles::abnormal_cleanup(bool keep_late) {
  // All handles are closed before the first deletion.
  for (TempFile* f : {&late, &pass2, &pass1}) close_quietly(*f);
  delete_created(pass2);
  if (!keep_late) delete_created(late);
}

}  // namespace skern::driver
