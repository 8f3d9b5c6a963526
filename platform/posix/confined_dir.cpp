// POSIX confined folders: a descriptor of the root, openat with O_NOFOLLOW
// for every component, and the *at calls for the rest.
#include "platform/confined_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace plat {

struct ConfinedDir::Impl {
  int root = -1;
};

namespace {

constexpr mode_t kModeFolder = 0777;      // less the umask
constexpr mode_t kModeFile = 0666;
constexpr mode_t kModeProgram = 0777;

// The components of a relative path; empty when one is empty, "." or "..".
std::vector<std::string> components(std::string_view relative) {
  std::vector<std::string> out;
  while (true) {
    std::size_t end = relative.find('/');
    std::string_view part = relative.substr(0, end);
    if (part.empty() || part == "." || part == "..") return {};
    out.emplace_back(part);
    if (end == std::string_view::npos) return out;
    relative.remove_prefix(end + 1);
  }
}

// A descriptor of the folder reached by `folders` from `root`, creating
// missing ones when `create`; -1 when a component is missing, not a folder
// or a link. The caller closes it.
int walk(int root, const std::vector<std::string>& folders, std::size_t count, bool create) {
  int fd = fcntl(root, F_DUPFD_CLOEXEC, 0);
  for (std::size_t i = 0; fd >= 0 && i < count; ++i) {
    const char* name = folders[i].c_str();
    int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create &&
        (mkdirat(fd, name, kModeFolder) == 0 || errno == EEXIST))
      next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int saved = errno;
    close(fd);
    errno = saved;
    fd = next;
  }
  return fd;
}

// The descriptor of the folder that holds `relative`'s last component, and
// that component; -1 for a bad path or a folder that cannot be walked.
int parent_of(int root, const std::string& relative, std::string& last) {
  std::vector<std::string> parts = components(relative);
  if (parts.empty()) {
    errno = EINVAL;
    return -1;
  }
  last = parts.back();
  return walk(root, parts, parts.size() - 1, false);
}

// A stream over `fd` when it is a regular file; closes it otherwise.
std::FILE* regular_stream(int fd, const char* mode) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

}  // namespace

ConfinedDir::ConfinedDir(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ConfinedDir::~ConfinedDir() {
  if (impl_ && impl_->root >= 0) close(impl_->root);
}

std::unique_ptr<ConfinedDir> ConfinedDir::open(const std::string& root) {
  auto impl = std::make_unique<Impl>();
  impl->root = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (impl->root < 0) return nullptr;
  return std::unique_ptr<ConfinedDir>(new ConfinedDir(std::move(impl)));
}

bool ConfinedDir::make_dirs(const std::string& relative) {
  std::vector<std::string> parts = components(relative);
  if (parts.empty()) return false;
  int fd = walk(impl_->root, parts, parts.size(), true);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::FILE* ConfinedDir::open_read(const std::string& relative) {
  std::string last;
  int dir = parent_of(impl_->root, relative, last);
  if (dir < 0) return nullptr;
  int fd = openat(dir, last.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  close(dir);
  return fd < 0 ? nullptr : regular_stream(fd, "rb");
}

std::FILE* ConfinedDir::create_write(const std::string& relative, bool executable) {
  std::string last;
  int dir = parent_of(impl_->root, relative, last);
  if (dir < 0) return nullptr;
  int fd = openat(dir, last.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                  executable ? kModeProgram : kModeFile);
  close(dir);
  if (fd < 0) return nullptr;
  struct stat st;
  // Emptied only once it is known to be a regular file; an existing file
  // that is to be a program gets the owner's execute permission.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0 ||
      (executable && !(st.st_mode & S_IXUSR) && fchmod(fd, (st.st_mode & 07777) | S_IXUSR) != 0) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    int saved = errno;
    close(fd);
    errno = saved ? saved : EINVAL;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

bool ConfinedDir::rename(const std::string& from, const std::string& to) {
  std::string last_from, last_to;
  int dir_from = parent_of(impl_->root, from, last_from);
  if (dir_from < 0) return false;
  int dir_to = parent_of(impl_->root, to, last_to);
  bool ok = dir_to >= 0 && renameat(dir_from, last_from.c_str(), dir_to, last_to.c_str()) == 0;
  close(dir_from);
  if (dir_to >= 0) close(dir_to);
  return ok;
}

bool ConfinedDir::remove(const std::string& relative) {
  std::string last;
  int dir = parent_of(impl_->root, relative, last);
  if (dir < 0) return false;
  bool ok = unlinkat(dir, last.c_str(), 0) == 0;
  close(dir);
  return ok;
}

}  // namespace plat
