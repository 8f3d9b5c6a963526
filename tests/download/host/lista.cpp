// The reader of a version's file list.
#include "lista.h"

#include <set>

namespace druvhost {

namespace {

constexpr std::size_t kMaxFicheros = 100000;
constexpr long long kMaxTamanyo = 1LL << 40;

// The next blank-separated field of `linea`, removed from it.
std::string_view campo(std::string_view& linea) {
  while (!linea.empty() && (linea.front() == ' ' || linea.front() == '\t')) linea.remove_prefix(1);
  std::size_t fin = linea.find_first_of(" \t");
  std::string_view c = linea.substr(0, fin);
  linea.remove_prefix(fin == std::string_view::npos ? linea.size() : fin);
  return c;
}

bool es_hex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

bool ruta_segura(std::string_view ruta) {
  if (ruta.empty() || ruta.front() == '/') return false;
  for (char c : ruta)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
  while (!ruta.empty()) {
    std::size_t fin = ruta.find('/');
    std::string_view parte = ruta.substr(0, fin);
    if (parte.empty() || parte == "." || parte == "..") return false;
    if (fin == std::string_view::npos) break;
    ruta.remove_prefix(fin + 1);
    if (ruta.empty()) return false;  // a trailing '/' names a folder
  }
  return true;
}

bool lee_lista(std::string_view texto, std::vector<FicheroVersion>& ficheros, std::string* error) {
  ficheros.clear();
  std::set<std::string> vistas;
  int numero = 0;
  auto falla = [&](const std::string& t) {
    if (error) *error = "file list, line " + std::to_string(numero) + ": " + t;
    ficheros.clear();
    return false;
  };
  while (!texto.empty()) {
    std::size_t fin = texto.find('\n');
    std::string_view linea = texto.substr(0, fin);
    texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
    ++numero;
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    std::string_view probe = linea;
    if (campo(probe).empty() || linea.front() == '#') continue;
    FicheroVersion f;
    std::string_view sha = campo(linea);
    if (sha.size() != 64 || !es_hex(sha)) return falla("expected a SHA-256 in hex");
    f.sha256 = std::string(sha);
    std::string_view tam = campo(linea);
    if (tam.empty() || tam.size() > 13) return falla("expected a size");
    for (char c : tam) {
      if (c < '0' || c > '9') return falla("expected a size");
      f.tamanyo = f.tamanyo * 10 + (c - '0');
    }
    if (f.tamanyo > kMaxTamanyo) return falla("size too large");
    std::string_view marca = campo(linea);
    if (marca != "x" && marca != "-") return falla("expected x or -");
    f.ejecutable = marca == "x";
    while (!linea.empty() && (linea.front() == ' ' || linea.front() == '\t')) linea.remove_prefix(1);
    if (!ruta_segura(linea)) return falla("unsafe or missing path");
    f.ruta = std::string(linea);
    if (!vistas.insert(f.ruta).second) return falla("path listed twice: " + f.ruta);
    if (ficheros.size() >= kMaxFicheros) return falla("too many files");
    ficheros.push_back(std::move(f));
  }
  if (ficheros.empty()) {
    numero = 0;
    return falla("no files");
  }
  return true;
}

}  // namespace druvhost
