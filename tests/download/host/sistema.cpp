// Memory files, the Internet fetch, download-and-install, installer naming
// and start, environment and version, files and folders of the stand-in
// host.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "guion.h"
#include "http.h"
#include "interno.h"
#include "lista.h"
#include "platform/confined_dir.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/fileinfo.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/time.h"
#include "sha256.h"
#include "texto.h"

using druvhost::a_utf8;
using druvhost::Llamada;
using druvhost::muestra;

namespace druvhost {

namespace {

// A memory file holds a small text (the language list is a few hundred
// bytes), never a download: a larger body is refused, an announced one
// before it is read.
constexpr long long kMaxFicheroEnMemoria = 1 << 20;
// The version's file list: one line per file.
constexpr long long kMaxLista = 16 << 20;

std::string version_texto() {
  bool hay = false;
  std::string v = respuesta_guion("version", &hay);
  return hay ? v : "2019";
}

// The SHA-256 and size of an open file (closed here), or false when it
// cannot be read.
bool resumen_de_stream(std::FILE* f, std::string& sha, long long& tam) {
  if (!f) return false;
  Sha256 h;
  char buf[65536];
  std::size_t n;
  tam = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    h.anade(buf, n);
    tam += static_cast<long long>(n);
  }
  bool ok = !std::ferror(f);
  std::fclose(f);
  sha = h.hex();
  return ok;
}

bool resumen_de_fichero(const std::string& ruta, std::string& sha, long long& tam) {
  return resumen_de_stream(plat::open_file(ruta, plat::OpenMode::ReadBinary), sha, tam);
}

// Creates `carpeta` and every missing folder above it.
bool crea_carpetas(const std::string& carpeta) {
  if (carpeta.empty() || plat::is_directory(carpeta)) return true;
  std::string arriba = plat::directory_part(carpeta);
  while (!arriba.empty() && arriba.size() > 1 && plat::is_directory_end(arriba.back()))
    arriba.pop_back();
  if (!arriba.empty() && arriba != carpeta && !crea_carpetas(arriba)) return false;
  return plat::make_directory(carpeta);
}

// The programs (the list's "x" entries) the last download-and-install of
// this process delivered and verified: canonical path -> digest and size.
// The process launcher starts nothing else.
struct Entregado {
  std::string sha256;
  long long tamanyo = 0;
};
std::map<std::string, Entregado>& programas_entregados() {
  static std::map<std::string, Entregado> m;
  return m;
}

// Why the program at `ruta` may not be started ("" when it may): it must
// be one the download delivered, with the same bytes still.
std::string motivo_para_no_iniciar(const std::string& ruta) {
  auto it = programas_entregados().find(plat::canonical_path(ruta));
  if (it == programas_entregados().end()) return "not delivered by the download";
  std::string sha;
  long long tam = 0;
  if (!plat::is_plain_file(it->first) || !resumen_de_fichero(it->first, sha, tam) ||
      sha != it->second.sha256 || tam != it->second.tamanyo)
    return "changed since the download";
  return "";
}

std::string une(const std::string& carpeta, const std::string& relativa) {
  return plat::with_trailing_separator(carpeta) + plat::normalize_path(relativa);
}

// Fetches one listed file into the download folder `carpeta`: into
// "<path>.part" first, checked for size and SHA-256, then renamed. Every
// folder and file is reached inside `carpeta` without following a link, so
// nothing is written (or read) elsewhere. A file already complete is kept.
// False (with the reason) when it did not arrive whole.
bool descarga_fichero(const std::string& base, const FicheroVersion& f, plat::ConfinedDir& carpeta,
                      std::string& error) {
  std::string sha;
  long long tam = 0;
  if (resumen_de_stream(carpeta.open_read(f.ruta), sha, tam) && tam == f.tamanyo &&
      sha == f.sha256) {
    muestra("  " + f.ruta + ": already complete");
    return true;
  }
  std::size_t barra = f.ruta.rfind('/');
  if (barra != std::string::npos && !carpeta.make_dirs(f.ruta.substr(0, barra))) {
    error = "cannot create the folder of " + f.ruta + " inside the download folder";
    return false;
  }
  std::string parte = f.ruta + ".part";
  std::FILE* out = carpeta.create_write(parte, f.ejecutable);
  if (!out) {
    error = "cannot write " + parte + " inside the download folder";
    return false;
  }
  Sha256 h;
  long long escritos = 0;
  OpcionesHttp op = opciones_http_del_entorno();
  op.max_cuerpo = f.tamanyo;
  RespuestaHttp r = http_get(base + "/" + f.ruta, op, [&](const char* d, std::size_t n) {
    h.anade(d, n);
    escritos += static_cast<long long>(n);
    return std::fwrite(d, 1, n, out) == n;
  });
  bool escrito = std::fclose(out) == 0;
  if (r.resultado != RespuestaHttp::Resultado::Completa) {
    error = r.error;
    return false;
  }
  if (!escrito) {
    error = "cannot write " + parte;
    return false;
  }
  if (escritos != f.tamanyo || h.hex() != f.sha256) {
    carpeta.remove(parte);
    error = f.ruta + ": received " + std::to_string(escritos) + " bytes that do not match the list";
    return false;
  }
  if (!carpeta.rename(parte, f.ruta)) {
    error = "cannot rename " + parte;
    return false;
  }
  muestra("  " + f.ruta + ": " + std::to_string(escritos) + " bytes");
  return true;
}

}  // namespace
}  // namespace druvhost

extern "C" {

size_t fichmem_tamanyo(const druv_fichmem* fichero) {
  size_t n = fichero ? fichero->bytes.size() : 0;
  Llamada("fichmem_tamanyo").p(fichero).resultado(std::to_string(n));
  return n;
}

const uint8_t* fichmem_datos(const druv_fichmem* fichero) {
  Llamada("fichmem_datos").p(fichero);
  if (!fichero || fichero->bytes.empty()) return nullptr;
  return reinterpret_cast<const uint8_t*>(fichero->bytes.data());
}

druv_bool fichmem_graba_unicode(const druv_fichmem* fichero, const char16_t* ruta) {
  Llamada log("fichmem_graba_unicode");
  log.p(fichero).t(ruta);
  if (!fichero || !ruta) return FALSO;
  // Never through a link planted under the name (a temporary file lies in
  // a shared folder).
  std::FILE* f = plat::create_file_nofollow(a_utf8(ruta), plat::OpenMode::WriteBinary);
  if (!f) {
    log.resultado("0");
    return FALSO;
  }
  bool ok = std::fwrite(fichero->bytes.data(), 1, fichero->bytes.size(), f) == fichero->bytes.size();
  ok = std::fclose(f) == 0 && ok;
  log.resultado(ok ? "1" : "0");
  return ok ? CIERTO : FALSO;
}

void fichmem_destruye(druv_fichmem** fichero) {
  Llamada("fichmem_destruye").p(fichero ? *fichero : nullptr);
  if (!fichero) return;
  delete *fichero;
  *fichero = nullptr;
}

druv_bool internet_ObtenerFicheroDeInternet_u(const char16_t* url, druv_fichmem** fichero,
                                              char16_t** error, uint32_t opciones) {
  using namespace druvhost;
  Llamada log("internet_ObtenerFicheroDeInternet_u");
  log.t(url).n(opciones);
  if (fichero) *fichero = nullptr;
  if (error) *error = nullptr;
  auto* m = new druv_fichmem;
  OpcionesHttp op = opciones_http_del_entorno();
  op.max_cuerpo = kMaxFicheroEnMemoria;
  RespuestaHttp r = url ? http_get(a_utf8(url), op, [&](const char* d, std::size_t n) {
                                     m->bytes.append(d, n);
                                     return true;
                                   })
                        : RespuestaHttp{};
  if (!url) r.error = "no address";
  if (r.resultado != RespuestaHttp::Resultado::Completa) {
    delete m;
    if (error) *error = nueva_u16(desde_utf8(r.error));
    log.resultado("0 " + entre_comillas(r.error));
    return FALSO;
  }
  log.resultado("1 (" + std::to_string(m->bytes.size()) + " bytes)");
  if (fichero) *fichero = m;
  else delete m;
  return CIERTO;
}

// Fetches the version's file list, then every listed file into the local
// folder. Complete only when every file is there with the size and SHA-256
// the list gives.
druv_bool descargas_hacer_descarga_e_instalar(druv_ventana* padre, const char16_t* nombre,
                                              const char16_t* url_base,
                                              const char16_t* directorio_local, druv_bool instalar) {
  using namespace druvhost;
  Llamada log("descargas_hacer_descarga_e_instalar");
  log.p(padre).t(nombre).t(url_base).t(directorio_local).n(instalar);
  if (!url_base || !directorio_local || !*directorio_local) {
    anota_fallo();
    log.resultado("0 (no address or folder)");
    return FALSO;
  }
  std::string base = a_utf8(url_base);
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string carpeta = plat::normalize_path(a_utf8(directorio_local));
  muestra("== " + a_utf8(nombre) + ": downloading " + base + " into " + carpeta + " ==");
  std::string lista_texto;
  OpcionesHttp op = opciones_http_del_entorno();
  op.max_cuerpo = kMaxLista;
  RespuestaHttp r = http_get(base + "/" + kNombreLista, op, [&](const char* d, std::size_t n) {
    lista_texto.append(d, n);
    return true;
  });
  std::vector<FicheroVersion> ficheros;
  std::string error = r.error;
  bool ok = r.resultado == RespuestaHttp::Resultado::Completa &&
            lee_lista(lista_texto, ficheros, &error);
  if (ok && !crea_carpetas(carpeta)) {
    ok = false;
    error = "cannot create " + carpeta;
  }
  std::unique_ptr<plat::ConfinedDir> dentro = ok ? plat::ConfinedDir::open(carpeta) : nullptr;
  if (ok && !dentro) {
    ok = false;
    error = "cannot open " + carpeta;
  }
  std::size_t hechos = 0;
  programas_entregados().clear();
  for (const FicheroVersion& f : ficheros) {
    if (!ok) break;
    if (!descarga_fichero(base, f, *dentro, error)) {
      ok = false;
    } else {
      ++hechos;
      if (f.ejecutable)
        programas_entregados()[plat::canonical_path(une(carpeta, f.ruta))] = {f.sha256, f.tamanyo};
    }
  }
  if (!ok) programas_entregados().clear();
  if (!ok) {
    anota_fallo();
    muestra("  download interrupted: " + error);
    log.resultado("0 (" + std::to_string(hechos) + " of " + std::to_string(ficheros.size()) +
                  " files; " + entre_comillas(error) + ")");
    return FALSO;
  }
  muestra("  download complete: " + std::to_string(ficheros.size()) + " files");
  log.resultado("1 (" + std::to_string(ficheros.size()) + " files)");
  return CIERTO;
}

// The edition text ("Druv 2019 (English)", its message number dropped)
// with every run of other characters than letters and digits turned into
// one '_': "Druv_2019_English", a program file name of this platform.
char16_t* prinstal_nombre_programa_instalar_u(const char16_t* edicion, druv_idioma idioma) {
  using namespace druvhost;
  std::string e = edicion ? a_utf8(sin_numero_de_mensaje(edicion)) : "";
  std::string nombre;
  for (char c : e) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum) nombre += c;
    else if (!nombre.empty() && nombre.back() != '_') nombre += '_';
  }
  while (!nombre.empty() && nombre.back() == '_') nombre.pop_back();
  if (nombre.empty()) nombre = "instalar";
  nombre = plat::program_file_name(nombre);
  Llamada("prinstal_nombre_programa_instalar_u").t(edicion).n(idioma).resultado(entre_comillas(nombre));
  return nueva_u16(desde_utf8(nombre));
}

char16_t* textoins_directorio_instalacion(int32_t tipo, druv_idioma idioma) {
  const char16_t* r = idioma == DRUV_IDIOMA_INGLES ? u"Setup" : u"Instalacion";
  Llamada("textoins_directorio_instalacion").n(tipo).n(idioma).resultado(druvhost::texto_log(r));
  return druvhost::nueva_u16(r);
}

// Starts the program with no arguments and no shell in its working folder,
// and waits for it. Only a program the download of this run delivered and
// verified is started, and only while its bytes are still those.
druv_bool sincro_EjecutaAplicacion_u(const char16_t* programa, const char16_t* directorio_trabajo) {
  using namespace druvhost;
  Llamada log("sincro_EjecutaAplicacion_u");
  log.t(programa).t(directorio_trabajo);
  std::string ruta = programa ? plat::normalize_path(a_utf8(programa)) : "";
  std::string carpeta = directorio_trabajo ? plat::normalize_path(a_utf8(directorio_trabajo)) : "";
  auto falla = [&](const std::string& aviso, const std::string& motivo) {
    muestra("[start] " + aviso);
    log.resultado("0 (" + motivo + ")");
    anota_fallo();
    return FALSO;
  };
  if (ruta.empty() || !plat::file_exists(ruta) || plat::is_directory(ruta))
    return falla("no program at " + ruta, "no such program");
  if (std::string motivo = motivo_para_no_iniciar(ruta); !motivo.empty())
    return falla(ruta + ": " + motivo, motivo);
  std::string antes = plat::current_directory();
  if (!carpeta.empty() && !plat::set_current_directory(carpeta))
    return falla("cannot enter " + carpeta, "no working folder");
  muestra("[start] " + ruta);
  plat::SpawnResult s = plat::spawn_program(ruta, {ruta}, true);
  if (!antes.empty()) plat::set_current_directory(antes);
  if (!s.started) return falla("cannot start " + ruta, "not started");
  muestra("[start] exit status " + std::to_string(s.exit_status));
  log.resultado("1 (exit status " + std::to_string(s.exit_status) + ")");
  return CIERTO;
}

druv_bool getenv_esta_definido_u(const char16_t* nombre) {
  bool r = nombre && plat::get_env(a_utf8(nombre)).has_value();
  Llamada("getenv_esta_definido_u").t(nombre).resultado(r ? "1" : "0");
  return r ? CIERTO : FALSO;
}

char16_t* getenv_valor_u(const char16_t* nombre) {
  std::optional<std::string> v = nombre ? plat::get_env(a_utf8(nombre)) : std::nullopt;
  Llamada("getenv_valor_u").t(nombre).resultado(v ? druvhost::entre_comillas(*v) : "NULL");
  return v ? druvhost::nueva_u16(druvhost::desde_utf8(*v)) : nullptr;
}

char* getenv_valor(const char* nombre) {
  std::optional<std::string> v = nombre ? plat::get_env(nombre) : std::nullopt;
  Llamada("getenv_valor").c(nombre).resultado(v ? druvhost::entre_comillas(*v) : "NULL");
  return v ? druvhost::nueva_cad(*v) : nullptr;
}

char16_t* version_versionMayor_u(void) {
  std::string v = druvhost::version_texto();
  Llamada("version_versionMayor_u").resultado(druvhost::entre_comillas(v));
  return druvhost::nueva_u16(druvhost::desde_utf8(v));
}

char version_revision(void) {
  bool hay = false;
  std::string r = druvhost::respuesta_guion("revision", &hay);
  char c = hay && !r.empty() ? r[0] : 'b';
  Llamada("version_revision").resultado(std::string(1, c));
  return c;
}

// The answers file's "base", else DRUVHOST_BASE, else "<home>/Druv<version>"
// (the temporary folder when there is no home).
char16_t* dirsprog_ruta_base_druv_version(void) {
  bool hay = false;
  std::string base = druvhost::respuesta_guion("base", &hay);
  if (!hay) {
    std::optional<std::string> var = plat::get_env("DRUVHOST_BASE");
    hay = var && !var->empty();
    if (hay) base = *var;
  }
  if (!hay) {
    std::optional<std::string> casa = plat::get_env("HOME");
    if (!casa) casa = plat::get_env("USERPROFILE");
    if (!casa) casa = plat::get_env("TMPDIR");
    base = plat::with_trailing_separator(casa.value_or("/tmp")) + "Druv" + druvhost::version_texto();
  }
  Llamada("dirsprog_ruta_base_druv_version").resultado(druvhost::entre_comillas(base));
  return druvhost::nueva_u16(druvhost::desde_utf8(base));
}

// A new empty file in the temporary folder, created owner-only and never
// over an existing file or link.
char16_t* druvdir_creaFicheroTemporalConExt(const char16_t* extension) {
  using namespace druvhost;
  Llamada log("druvdir_creaFicheroTemporalConExt");
  log.t(extension);
  std::string ext = extension ? a_utf8(extension) : "";
  for (char c : ext)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) {
      log.resultado("NULL (bad extension)");
      return nullptr;
    }
  std::string carpeta = plat::get_env("TMPDIR").value_or("");
  if (carpeta.empty()) carpeta = plat::get_env("TEMP").value_or("/tmp");
  static unsigned contador = 0;
  for (int intento = 0; intento < 100; ++intento) {
    std::string nombre = plat::with_trailing_separator(carpeta) + "druvhost_" +
                         std::to_string(plat::process_id()) + "_" + std::to_string(++contador) +
                         "_" + std::to_string(plat::tick_count()) + "." + ext;
    if (plat::path_exists(nombre)) continue;
    std::FILE* f = plat::create_file_nofollow(nombre, plat::OpenMode::WriteBinary);
    if (!f) continue;
    std::fclose(f);
    log.resultado(entre_comillas(nombre));
    return nueva_u16(desde_utf8(nombre));
  }
  log.resultado("NULL");
  return nullptr;
}

druv_arr_cadenas_u* lc_LeeFicheroTxt_u(const char16_t* ruta) {
  using namespace druvhost;
  Llamada log("lc_LeeFicheroTxt_u");
  log.t(ruta);
  std::FILE* f = ruta ? plat::open_file(a_utf8(ruta), plat::OpenMode::ReadBinary) : nullptr;
  if (!f) {
    log.resultado("NULL");
    return nullptr;
  }
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  auto* arr = new druv_arr_cadenas_u;
  por_lineas(bytes, [&](std::u16string_view l) { arr->v.push_back(nueva_u16(l)); });
  log.resultado(std::to_string(arr->v.size()) + " lines");
  return arr;
}

druv_bool cdir_borra_fichero_UNICODE(const char16_t* ruta) {
  bool ok = ruta && plat::delete_file(a_utf8(ruta));
  Llamada("cdir_borra_fichero_UNICODE").t(ruta).resultado(ok ? "1" : "0");
  return ok ? CIERTO : FALSO;
}

char16_t* cdir_concatena_directorios_UNICODE(const char16_t* directorio, const char16_t* nombre) {
  using namespace druvhost;
  std::u16string d = directorio ? directorio : u"", n = nombre ? nombre : u"";
  std::u16string r = d;
  if (!r.empty() && !plat::is_directory_end(static_cast<char>(r.back() < 0x80 ? r.back() : 'x')))
    r += static_cast<char16_t>(plat::path_separator());
  r += n;
  Llamada("cdir_concatena_directorios_UNICODE").t(directorio).t(nombre).resultado(texto_log(r.c_str()));
  return nueva_u16(r);
}

}  // extern "C"
