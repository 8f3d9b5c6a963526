// The answers file and the call log of the stand-in host.
#include "guion.h"

#include <cstdio>
#include <mutex>

#include "platform/env.h"
#include "platform/file.h"

namespace druvhost {

namespace {

// Reads the answers file, lines of key=value, into a map that guion() loads on first use and keeps
// for the whole run, and appends call lines to the log. The two are independent: one environment
// variable names each file, and the log's is looked up again at every line.
std::string_view recorta(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::mutex& cerrojo_registro() {
  static std::mutex m;
  return m;
}

}  // namespace

bool lee_guion(std::string_view texto, std::map<std::string, std::string>& valores,
               std::string* error) {
  int numero = 0;
  while (!texto.empty()) {
    size_t fin = texto.find('\n');
    std::string_view linea = recorta(texto.substr(0, fin));
    texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
    ++numero;
    if (linea.empty() || linea.front() == '#') continue;
    size_t igual = linea.find('=');
    std::string_view clave = igual == std::string_view::npos ? "" : recorta(linea.substr(0, igual));
    if (clave.empty()) {
      if (error) *error = "line " + std::to_string(numero) + ": expected key=value";
      // Stops at the first bad line; pairs read before it stay in valores, and guion() goes on
      // with them.
      return false;
    }
    // Only the first = splits, so "folder = a=b" gives "folder" and "a=b". A repeated key keeps
    // its last value.
    valores[std::string(clave)] = std::string(recorta(linea.substr(igual + 1)));
  }
  return true;
}

std::optional<std::string> Guion::valor(const std::string& clave) const {
  auto it = valores.find(clave);
  // A missing key gives nullopt, distinct from a key with an empty value.
  if (it == valores.end()) return std::nullopt;
  return it->second;
}

const Guion& guion() {
  static const Guion g = [] {
    Guion r;
    std::optional<std::string> ruta = plat::get_env("DRUVHOST_SCRIPT");
    if (!ruta) return r;
    // Set before the file is opened: even an unreadable file keeps the dialogs from asking on the
    // console.
    r.activo = true;
    std::FILE* f = plat::open_file(*ruta, plat::OpenMode::ReadBinary);
    if (!f) {
      std::fprintf(stderr, "druvhost: cannot read the answers file %s\n", ruta->c_str());
      return r;
    }
    std::string texto;
    char buf[4096];
    size_t n;
    // Reading ends once the text holds 1 MiB; the rest is ignored.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && texto.size() < (1u << 20))
      texto.append(buf, n);
    std::fclose(f);
    std::string error;
    if (!lee_guion(texto, r.valores, &error))
      std::fprintf(stderr, "druvhost: answers file %s: %s\n", ruta->c_str(), error.c_str());
    return r;
  }();
  return g;
}

void registra(const std::string& linea) {
  std::optional<std::string> ruta = plat::get_env("DRUVHOST_LOG");
  if (!ruta || ruta->empty()) return;
  // Keeps lines from different threads from mixing.
  std::lock_guard<std::mutex> lock(cerrojo_registro());
  // Opened for each line and closed again: a log left open would keep the
  // test's folder from being removed on Windows, and the log's name may
  // change between calls.
  std::FILE* f = plat::open_file(*ruta, plat::OpenMode::AppendBinary);
  if (!f) return;
  std::fwrite(linea.data(), 1, linea.size(), f);
  std::fputc('\n', f);
  std::fclose(f);
}

}  // namespace druvhost
