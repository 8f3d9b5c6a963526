// The file list of a version on the download server ("ficheros.txt" under
// the version's base address). One line per file:
//
//   <sha256 in hex> <size in bytes> <x or -> <path>
//
// fields separated by one or more blanks; the path (relative, '/' between
// folders, may contain blanks) is the rest of the line. "x" marks a
// program to be made startable (the installer). Empty lines and lines
// starting with '#' are skipped; CRLF line ends are accepted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace druvhost {

inline constexpr const char* kNombreLista = "ficheros.txt";

struct FicheroVersion {
  std::string sha256;  // 64 lower-case hex digits
  long long tamanyo = 0;
  bool ejecutable = false;
  std::string ruta;    // relative, '/' separated, checked by ruta_segura
};

// True for a relative path that stays inside the folder it is joined to:
// no leading '/', no empty, "." or ".." component, no '\\' or ':', no
// control characters.
bool ruta_segura(std::string_view ruta);

// Reads a file list; false (with the line and the reason in *error) for a
// malformed line, an unsafe path, a path listed twice or an empty list.
bool lee_lista(std::string_view texto, std::vector<FicheroVersion>& ficheros, std::string* error);

}  // namespace druvhost
