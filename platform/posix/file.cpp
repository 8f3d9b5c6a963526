// POSIX files. Text and binary modes are the same here.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

static const char* mode_text(OpenMode mode) {
  switch (mode) {
    case OpenMode::ReadText: return "r";
    case OpenMode::ReadBinary: return "rb";
    case OpenMode::WriteText: return "w";
    case OpenMode::WriteBinary: return "wb";
    case OpenMode::AppendText: return "a";
    case OpenMode::AppendBinary: return "ab";
    case OpenMode::UpdateText: return "r+";
    case OpenMode::UpdateBinary: return "r+b";
    case OpenMode::CreateUpdateText: return "w+";
    case OpenMode::CreateUpdateBinary: return "w+b";
  }
  return "r";
}

std::FILE* open_file(const std::string& name, OpenMode mode) {
  return std::fopen(name.c_str(), mode_text(mode));
}

std::FILE* create_file_nofollow(const std::string& name, OpenMode mode) {
  // Truncation waits until the file is known to be ours.
  int flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  bool truncate = false;
  switch (mode) {
    case OpenMode::WriteText:
    case OpenMode::WriteBinary: flags |= O_WRONLY; truncate = true; break;
    case OpenMode::AppendText:
    case OpenMode::AppendBinary: flags |= O_WRONLY | O_APPEND; break;
    case OpenMode::CreateUpdateText:
    case OpenMode::CreateUpdateBinary: flags |= O_RDWR; truncate = true; break;
    default: errno = EINVAL; return nullptr;
  }
  int fd = ::open(name.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  // Refuse anything but a regular file of our own: a FIFO, a device or a
  // file another user planted under the fixed name could be read or changed
  // behind our back.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  if (st.st_uid != geteuid()) {
    ::close(fd);
    errno = EACCES;
    return nullptr;
  }
  if (truncate && st.st_size != 0 && ftruncate(fd, 0) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, mode_text(mode));
  if (!f) {
    int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return f;
}

bool delete_file(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

long long file_size(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace plat
