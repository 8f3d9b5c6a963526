// Win32 files: CreateFileA, handed to the C run-time as a stream. Text modes
// translate line ends (CR LF on disk), binary modes do not. Files are opened
// with full sharing so that, as on POSIX, an open file can be renamed or
// deleted by another program.
#include "platform/file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <aclapi.h>

#include <vector>

namespace plat {

namespace {

struct ModeInfo {
  const char* text;      // the stdio mode
  DWORD access;          // CreateFile's access
  DWORD disposition;     // CreateFile's creation disposition
  int crt_flags;         // the run-time's descriptor flags
  bool truncate;         // emptied after opening (when not done by CREATE_ALWAYS)
};

ModeInfo mode_info(OpenMode mode) {
  const DWORD rw = GENERIC_READ | GENERIC_WRITE;
  switch (mode) {
    case OpenMode::ReadText: return {"r", GENERIC_READ, OPEN_EXISTING, _O_RDONLY | _O_TEXT, false};
    case OpenMode::ReadBinary: return {"rb", GENERIC_READ, OPEN_EXISTING, _O_RDONLY | _O_BINARY, false};
    case OpenMode::WriteText: return {"w", GENERIC_WRITE, OPEN_ALWAYS, _O_WRONLY | _O_TEXT, true};
    case OpenMode::WriteBinary: return {"wb", GENERIC_WRITE, OPEN_ALWAYS, _O_WRONLY | _O_BINARY, true};
    case OpenMode::AppendText:
      return {"a", GENERIC_WRITE, OPEN_ALWAYS, _O_WRONLY | _O_APPEND | _O_TEXT, false};
    case OpenMode::AppendBinary:
      return {"ab", GENERIC_WRITE, OPEN_ALWAYS, _O_WRONLY | _O_APPEND | _O_BINARY, false};
    case OpenMode::UpdateText: return {"r+", rw, OPEN_EXISTING, _O_RDWR | _O_TEXT, false};
    case OpenMode::UpdateBinary: return {"r+b", rw, OPEN_EXISTING, _O_RDWR | _O_BINARY, false};
    case OpenMode::CreateUpdateText: return {"w+", rw, OPEN_ALWAYS, _O_RDWR | _O_TEXT, true};
    case OpenMode::CreateUpdateBinary: return {"w+b", rw, OPEN_ALWAYS, _O_RDWR | _O_BINARY, true};
  }
  return {"r", GENERIC_READ, OPEN_EXISTING, _O_RDONLY | _O_TEXT, false};
}

// Keeps the handle's error code across the clean-up calls.
void close_keeping_error(HANDLE h) {
  DWORD err = GetLastError();
  CloseHandle(h);
  SetLastError(err);
}

// Empties the file when the mode asks for it, then hands the handle to the
// run-time; the stream owns the handle from then on.
std::FILE* stream_from_handle(HANDLE h, const ModeInfo& m) {
  if (m.truncate && !SetEndOfFile(h)) {
    close_keeping_error(h);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), m.crt_flags);
  if (fd < 0) {
    close_keeping_error(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, m.text);
  if (!f) {
    DWORD err = GetLastError();
    _close(fd);
    SetLastError(err ? err : ERROR_NOT_ENOUGH_MEMORY);
  }
  return f;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A security descriptor whose only entry gives the current user full access,
// for files that other users must not read or change.
struct OwnerOnly {
  SECURITY_DESCRIPTOR sd;
  std::vector<unsigned char> acl;
  std::vector<unsigned char> user;
  SECURITY_ATTRIBUTES sa{};
  bool ok = false;

  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size ? size : 1);
    bool got = GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0;
    CloseHandle(token);
    if (!got) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    PACL pacl = reinterpret_cast<PACL>(acl.data());
    if (!InitializeAcl(pacl, static_cast<DWORD>(acl.size()), ACL_REVISION)) return;
    if (!AddAccessAllowedAce(pacl, ACL_REVISION, GENERIC_ALL, sid)) return;
    if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) return;
    if (!SetSecurityDescriptorDacl(&sd, TRUE, pacl, FALSE)) return;
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = &sd;
    sa.bInheritHandle = FALSE;
    ok = true;
  }
};

// True when the file's owner is the current user (or, for files made by an
// elevated program of the user, the Administrators group). False also when
// the owner cannot be read.
bool owned_by_user(HANDLE h, const OwnerOnly& owner) {
  if (!owner.ok) return false;
  PSID file_owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &file_owner, nullptr, nullptr,
                      nullptr, &sd) != ERROR_SUCCESS)
    return false;
  PSID user = reinterpret_cast<const TOKEN_USER*>(owner.user.data())->User.Sid;
  bool ours = file_owner && EqualSid(file_owner, user);
  if (!ours && file_owner) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                 0, 0, 0, 0, &admins)) {
      ours = EqualSid(file_owner, admins);
      FreeSid(admins);
    }
  }
  LocalFree(sd);
  return ours;
}

}  // namespace

std::FILE* open_file(const std::string& name, OpenMode mode) {
  ModeInfo m = mode_info(mode);
  HANDLE h = CreateFileA(name.c_str(), m.access, kShareAll, nullptr, m.disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return stream_from_handle(h, m);
}

std::FILE* create_file_nofollow(const std::string& name, OpenMode mode) {
  switch (mode) {
    case OpenMode::WriteText:
    case OpenMode::WriteBinary:
    case OpenMode::AppendText:
    case OpenMode::AppendBinary:
    case OpenMode::CreateUpdateText:
    case OpenMode::CreateUpdateBinary: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  ModeInfo m = mode_info(mode);
  OwnerOnly owner;
  // The reparse point itself is opened, never its target, and only emptied
  // after it has been checked. READ_CONTROL lets us read the owner.
  HANDLE h = CreateFileA(name.c_str(), m.access | READ_CONTROL, kShareAll, owner.ok ? &owner.sa : nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) {
    close_keeping_error(h);
    return nullptr;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    CloseHandle(h);
    SetLastError(ERROR_CANT_RESOLVE_FILENAME);  // the system's "too many links"
    return nullptr;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A file planted by another user is never reused (nor emptied).
  if (!owned_by_user(h, owner)) {
    CloseHandle(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return stream_from_handle(h, m);
}

bool delete_file(const std::string& name) { return DeleteFileA(name.c_str()) != 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

long long file_size(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace plat
