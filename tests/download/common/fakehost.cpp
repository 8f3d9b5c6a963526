// The in-process test host.
#include "fakehost.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host.h"
#include "platform/paths.h"
#include "progcomp.h"
#include "textou.h"

// Implements the host operations as plain functions over in-memory data, so code calling through
// the host table can run with scripted answers. FakeHost::instala makes one FakeHost current in g
// and points the table at the f_ functions; these read their canned results from it and many
// append a line to its llamadas log. Objects and strings handed out raise the vivos count and
// their destroy functions lower it, so a leak shows as a non-zero balance. A host must be
// installed before operations that touch g run, and its destructor resets the table if it is still
// current.
struct druv_imagen {
  std::vector<std::uint8_t> bytes;
};
// A control borrows the caller's variable instead of holding a value: texto is set for edit boxes
// and flag for check boxes, and the other stays null. The variable must outlive the dialog, since
// accepted edits are written through it.
struct druv_control {
  std::string tipo, nombre;
  char16_t** texto = nullptr;
  druv_bool* flag = nullptr;
};
// Owns its child panels, controls and image; f_panel_destruye frees the whole tree.
struct druv_panel {
  std::vector<druv_panel*> paneles;
  std::vector<druv_control*> controles;
  druv_imagen* imagen = nullptr;
};
struct druv_fichmem {
  std::vector<std::uint8_t> bytes;
};
// Cursor over bytes it doesn't own, so the buffer must outlive the reader. pos never exceeds tam,
// which keeps the subtraction in quedan from wrapping.
struct druv_lector {
  const std::uint8_t* p;
  std::size_t tam, pos;
};
struct druv_arr_ulong {
  std::vector<std::uint32_t> v;
};
struct druv_arr_cadenas_u {
  std::vector<std::u16string> v;
};
struct druv_cjt_cadenas {
  std::vector<std::string> v;
};
struct druv_datos_autor {
  int x;
};

namespace druvtest {

namespace {

// Paths are joined with the platform's separator, as the real host does.
const char16_t sep = static_cast<char16_t>(plat::path_separator());
// The table holds plain function pointers with no object argument, so the functions reach the
// current host through this global. Null while no host is installed.
FakeHost* g = nullptr;
namespace fs = std::filesystem;

std::string u8p(const char16_t* s) { return s ? druv::utf8_de_utf16(druv::vista_u(s)) : "(null)"; }
std::string c8(const char* s) { return s ? s : "(null)"; }

// Entries keep call order, so the log can be used to check sequence as well as presence.
void log(std::string s) { g->llamadas.push_back(std::move(s)); }

// Counts an object already created with new; pair it with borra, which uses delete. Strings come
// from malloc and need the free-based destroy functions instead.
template <typename T>
T* nuevo(T* p) {
  ++g->vivos;
  return p;
}
// Nulls the caller's pointer after deleting, so a second call on the same variable does nothing
// and vivos isn't lowered twice.
template <typename T>
void borra(T** p) {
  if (p && *p) {
    --g->vivos;
    delete *p;
    *p = nullptr;
  }
}

// The view may lack a terminator, so one is added here: a 3-character text allocates 4 units. The
// caller owns the result and releases it with f_widestr_destruye.
char16_t* copia_u(std::u16string_view s) {
  auto* p = static_cast<char16_t*>(std::malloc((s.size() + 1) * sizeof(char16_t)));
  std::memcpy(p, s.data(), s.size() * sizeof(char16_t));
  p[s.size()] = 0;
  ++g->vivos;
  return p;
}
char* copia_c(std::string_view s) {
  auto* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = 0;
  ++g->vivos;
  return p;
}

// ---- base ----
void* f_mem_reserva(size_t tam) { return tam ? (++g->vivos, std::calloc(1, tam)) : nullptr; }
void f_mem_libera(void** b) {
  if (b && *b) --g->vivos, std::free(*b), *b = nullptr;
}
char* f_cad_copia(const char* s) { return s ? copia_c(s) : nullptr; }
void f_cad_destruye(char** s) {
  if (s && *s) --g->vivos, std::free(*s), *s = nullptr;
}
// An empty s matches any non-null c, since zero characters are compared.
druv_bool f_cad_es_subcadena_inicial(const char* c, const char* s) {
  return c && s && std::strncmp(c, s, std::strlen(s)) == 0;
}
druv_bool f_cad_es_subcadena_final(const char* c, const char* s) {
  if (!c || !s) return FALSO;
  size_t a = std::strlen(c), b = std::strlen(s);
  // The length test must come first, or c + a - b would point before the string. For "setup.exe"
  // and ".exe", 9 - 4 = 5, so the comparison starts at the dot.
  return a >= b && std::strcmp(c + a - b, s) == 0;
}
char16_t* f_widestr_copia(const char16_t* s) { return s ? copia_u(druv::vista_u(s)) : nullptr; }
// Widens each byte to the code unit of the same value, with no UTF-8 decoding. Going through
// unsigned char keeps 0xE9 as U+00E9 where a signed char would extend to 0xFFE9.
char16_t* f_widestr_desde_cadena(const char* s) {
  if (!s) return nullptr;
  std::u16string u;
  for (const char* p = s; *p; ++p) u += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return copia_u(u);
}
void f_widestr_destruye(char16_t** s) {
  if (s && *s) --g->vivos, std::free(*s), *s = nullptr;
}
// Folds only A to Z, so accented letters must match exactly. Null never equals anything, not even
// another null.
druv_bool f_widestr_cadenas_iguales_may_o_min(const char16_t* a, const char16_t* b) {
  if (!a || !b) return FALSO;
  auto baja = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (; *a && *b; ++a, ++b)
    if (baja(*a) != baja(*b)) return FALSO;
  // At least one string has ended here; they are equal only if both have. "Abc" against "ab"
  // compares 'c' with the terminator and fails.
  return *a == *b;
}
druv_arr_ulong* f_arrulong_crea() { return nuevo(new druv_arr_ulong); }
void f_arrulong_anade(druv_arr_ulong* a, uint32_t v) { a->v.push_back(v); }
uint32_t f_arrulong_num(const druv_arr_ulong* a) { return a ? static_cast<uint32_t>(a->v.size()) : 0; }
// An index out of range throws from at() instead of returning a default.
uint32_t f_arrulong_dato(const druv_arr_ulong* a, uint32_t i) { return a->v.at(i); }
druv_arr_ulong* f_arrulong_copia(const druv_arr_ulong* a) { return a ? nuevo(new druv_arr_ulong(*a)) : nullptr; }
void f_arrulong_destruye(druv_arr_ulong** a) { borra(a); }
uint32_t f_arrcadu_num(const druv_arr_cadenas_u* a) { return a ? static_cast<uint32_t>(a->v.size()) : 0; }
// The pointer refers to the array's own storage and must not be freed or used after the array is
// destroyed.
const char16_t* f_arrcadu_dato(const druv_arr_cadenas_u* a, uint32_t i) { return a->v.at(i).c_str(); }
void f_arrcadu_destruye(druv_arr_cadenas_u** a) { borra(a); }
druv_cjt_cadenas* f_cjtcad_crea() { return nuevo(new druv_cjt_cadenas); }
// Keeps insertion order and refuses duplicates; FALSO means the string was null or already
// present.
druv_bool f_cjtcad_anade(druv_cjt_cadenas* c, const char* s) {
  if (!s) return FALSO;
  for (auto& x : c->v)
    if (x == s) return FALSO;
  c->v.push_back(s);
  return CIERTO;
}
uint32_t f_cjtcad_num(const druv_cjt_cadenas* c) { return c ? static_cast<uint32_t>(c->v.size()) : 0; }
const char* f_cjtcad_dato(const druv_cjt_cadenas* c, uint32_t i) { return c->v.at(i).c_str(); }
druv_cjt_cadenas* f_cjtcad_copia(const druv_cjt_cadenas* c) { return c ? nuevo(new druv_cjt_cadenas(*c)) : nullptr; }
void f_cjtcad_destruye(druv_cjt_cadenas** c) { borra(c); }

druv_imagen* carga(const uint8_t* b, size_t n) {
  return nuevo(new druv_imagen{std::vector<uint8_t>(b, b + n)});
}
druv_imagen* f_recurso_carga_imagen(const uint8_t* b, size_t n) {
  log("recurso_carga_imagen(" + std::to_string(n) + ")");
  if (!b || n < 54 || b[0] != 'B' || b[1] != 'M') return nullptr;
  // Bytes 2 to 5 of a BMP hold the file size, lowest byte first, and must equal n, so truncated or
  // padded data is refused. A 54-byte image needs 36 00 00 00 in hex there. The cast on the top
  // byte avoids shifting into the sign bit of an int.
  if ((b[2] | b[3] << 8 | b[4] << 16 | static_cast<uint32_t>(b[5]) << 24) != n) return nullptr;
  return carga(b, n);
}
druv_imagen* f_recurso_carga_icono(const uint8_t* b, size_t n) {
  log("recurso_carga_icono(" + std::to_string(n) + ")");
  // Accepts only data starting with the bytes 0, 0, 1, 0, the ICO header for an icon; nothing
  // after them is checked.
  if (!b || n < 6 || b[0] || b[1] || b[2] != 1 || b[3]) return nullptr;
  return carga(b, n);
}
druv_imagen* f_imagen_copia(const druv_imagen* i) { return i ? nuevo(new druv_imagen(*i)) : nullptr; }
void f_imagen_destruye(druv_imagen** i) { borra(i); }

druv_lector* f_druvsave_fichmem_para_lectura(const uint8_t* b, size_t n) {
  // A null buffer gets size 0 whatever n says, so later reads fail instead of dereferencing it.
  return nuevo(new druv_lector{b, b ? n : 0, 0});
}
bool quedan(druv_lector* l, size_t n) { return l && l->tam - l->pos >= n; }
// Reads little-endian and advances pos without a bounds check, so callers must ask quedan first.
// Bytes 34 12 (hex) give 0x1234.
uint32_t lee(druv_lector* l, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(l->p[l->pos++]) << (8 * i);
  return v;
}
// Format is a 2-byte length followed by that many bytes, with no terminator stored. On failure *s
// is null and the position is where it was before the call: with 03 00 41 42 the length asks for 3
// bytes, 2 remain, and pos goes back to the 03.
druv_bool f_druvsave_lee_cadena(druv_lector* l, char** s) {
  *s = nullptr;
  if (!quedan(l, 2)) return FALSO;
  size_t save = l->pos;
  uint32_t n = lee(l, 2);
  if (!quedan(l, n)) return l->pos = save, FALSO;
  *s = copia_c(std::string_view(reinterpret_cast<const char*>(l->p + l->pos), n));
  l->pos += n;
  return CIERTO;
}
druv_bool f_druvsave_lee_arr_ulong(druv_lector* l, druv_arr_ulong** a) {
  *a = nullptr;
  if (!quedan(l, 4)) return FALSO;
  size_t save = l->pos;
  uint32_t k = lee(l, 4);
  // Dividing what remains, instead of multiplying k by 4, avoids overflow with a huge count. With
  // 8 bytes left, k = 2 passes and k = 3 is refused, before anything is allocated.
  if ((l->tam - l->pos) / 4 < k) return l->pos = save, FALSO;
  *a = f_arrulong_crea();
  for (uint32_t i = 0; i < k; ++i) (*a)->v.push_back(lee(l, 4));
  return CIERTO;
}
void f_druvsave_cierra_fichmem_para_lectura(druv_lector** l) { borra(l); }
// Records the error and returns, so the calling code carries on after it.
void f_error_interno(const char* f, int32_t linea, const char* e) {
  g->errores.push_back(e ? e : "(null)");
  log("error_interno(" + c8(e) + ")");
}

// ---- texts and languages ----
const char16_t* texto_de(druv_fn_tabla_mensajes t, druv_idioma id) {
  if (!t) return nullptr;
  int slot = druv::slot_catalogo(id);
  if (slot < 0) return nullptr;
  const char16_t* s = t()->textos[slot];
  // With quita_prefijo set, a leading tag is skipped: "<x>Hola" becomes "Hola". Text with no
  // closing '>' is returned whole. The result points into the table's own string, so it must not
  // be freed.
  if (g->quita_prefijo && s && *s == u'<') {
    const char16_t* p = s;
    while (*p && *p != u'>') ++p;
    if (*p) s = p + 1;
  }
  return s;
}
const char16_t* f_nousar_msglocal_original_u(druv_fn_tabla_mensajes t) {
  return texto_de(t, g->idioma_actual);
}
const druv_tabla_mensajes* f_nousar_original_u(druv_fn_tabla_mensajes t) { return t ? t() : nullptr; }
const char16_t* f_textomsgu_obtener_mensaje(druv_fn_tabla_mensajes t, druv_idioma id) {
  return texto_de(t, id);
}
druv_idioma f_msidioma_dame_idioma() { return g->idioma_actual; }
int32_t f_msidioma_num_idiomas() { return static_cast<int32_t>(g->idiomas.size()); }
druv_idioma f_msidioma_idioma_por_indice(int32_t i, druv_bool* ok) {
  // fallo_idioma_por_indice makes one otherwise valid index fail, so callers' error paths can be
  // exercised.
  bool bien = i >= 0 && i < static_cast<int32_t>(g->idiomas.size()) && i != g->fallo_idioma_por_indice;
  *ok = bien;
  return bien ? g->idiomas[i].first : -1;
}
const char16_t* f_msidioma_nombre_idioma(druv_idioma id, druv_bool* ok) {
  for (auto& [i, n] : g->idiomas)
    if (i == id) return *ok = CIERTO, n.c_str();
  *ok = FALSO;
  return nullptr;
}
druv_bool f_selidioma_selecciona_y_establece_idioma(druv_ventana* padre, const char16_t* app,
                                                  const druv_idioma* ids, uint32_t n,
                                                  int32_t a, int32_t b) {
  g->ofrecidos.assign(ids, ids + n);
  log("selidioma(" + u8p(app) + "," + std::to_string(n) + "," + std::to_string(a) + "," +
      std::to_string(b) + ")");
  // No eleccion acts as a cancelled selection and leaves the current language alone. A choice is
  // taken as given, without checking that it is among the ids offered.
  if (!g->eleccion) return FALSO;
  g->idioma_actual = *g->eleccion;
  return CIERTO;
}

// ---- dialogs ----
druv_panel* f_panel_crea(const char* d) {
  log("panel_crea(" + c8(d) + ")");
  return nuevo(new druv_panel);
}
void destruye_control(druv_control* c) { borra(&c); }
// Works depth first: child panels, then controls, then the image, then the panel itself. Contents
// must go before the panel because its vectors hold raw pointers that deleting it wouldn't free.
void f_panel_destruye(druv_panel** p) {
  if (!p || !*p) return;
  for (auto* s : (*p)->paneles) f_panel_destruye(&s);
  for (auto* c : (*p)->controles) destruye_control(c);
  f_imagen_destruye(&(*p)->imagen);
  borra(p);
}
// The panel takes ownership and the caller's pointer is nulled, so the control is destroyed once,
// with the panel.
void f_panel_anade(druv_panel* p, druv_control** c) {
  log("panel_anade(" + (*c)->tipo + ":" + (*c)->nombre + ")");
  p->controles.push_back(*c);
  *c = nullptr;
}
void f_panel_anadePanel(druv_panel* p, druv_panel** s) {
  log("panel_anadePanel");
  p->paneles.push_back(*s);
  *s = nullptr;
}
// Stores the address of the caller's string pointer, not a copy, so an accepted dialog can replace
// the string.
druv_control* f_nousar_edittext_creaConDato_u(const char* nombre, char16_t** dato, uint32_t limite) {
  log("edittext(" + c8(nombre) + "," + u8p(*dato) + "," + std::to_string(limite) + ")");
  return nuevo(new druv_control{"edit", nombre, dato, nullptr});
}
druv_control* f_nousar_check_crea_u(const char* nombre, const char16_t* etiqueta, druv_bool* dato) {
  log("check(" + c8(nombre) + "," + u8p(etiqueta) + "," + std::to_string(*dato) + ")");
  return nuevo(new druv_control{"check", nombre, nullptr, dato});
}
druv_panel* f_dpacerca_creaPanel(const char16_t* n, const char16_t* d, druv_bool v, druv_imagen** im,
                               int32_t r) {
  log("dpacerca_creaPanel(" + u8p(n) + "," + std::to_string(v) + "," +
      (im && *im ? "imagen" : "sin imagen") + "," + std::to_string(r) + ")");
  auto* p = nuevo(new druv_panel);
  // The image moves into the panel and the caller's pointer is cleared.
  if (im) p->imagen = *im, *im = nullptr;
  return p;
}
// Imitates a user's edits across nested panels. Every text control receives the same
// carpeta_editada and every check box the same instalar_editado; whichever is unset leaves its
// controls unchanged.
void escribe_controles(druv_panel* p) {
  for (auto* s : p->paneles) escribe_controles(s);
  for (auto* c : p->controles) {
    if (c->texto && g->carpeta_editada) {
      // The old string is released before the new copy is stored, so vivos stays level.
      f_widestr_destruye(c->texto);
      *c->texto = copia_u(*g->carpeta_editada);
    }
    if (c->flag && g->instalar_editado) *c->flag = *g->instalar_editado;
  }
}
druv_bool f_dlgokcan_lanza3Botones_u(druv_ventana* padre, const char* nombre, const char16_t* titulo,
                                   druv_panel** panel, const char16_t* aceptar,
                                   const char16_t* segundo, druv_fn_tabla_mensajes cancelar,
                                   int32_t a, int32_t b) {
  log("dlgokcan(" + c8(nombre) + "," + u8p(titulo) + "," + u8p(aceptar) + "," + u8p(segundo) + "," +
      u8p(texto_de(cancelar, g->idioma_actual)) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
  g->titulo_dialogo = druv::vista_u(titulo);
  // Edits are written only on acceptance and must precede the destruction below, which frees the
  // controls holding the addresses. The panel is destroyed on cancel too, and the caller's pointer
  // ends up null.
  if (g->acepta_dialogo) escribe_controles(*panel);
  f_panel_destruye(panel);
  return g->acepta_dialogo;
}
// Keeps each message box twice: in cajas by kind and text, and in llamadas to place it among the
// other calls.
void caja(const char* tipo, const char16_t* t) {
  g->cajas.emplace_back(tipo, druv::vista_u(t));
  log(std::string(tipo) + "(" + u8p(t) + ")");
}
void f_dlgavis_aviso_u(druv_ventana*, const char16_t* t) { caja("aviso", t); }
void f_dlgavis_informacion_u(druv_ventana*, const char16_t* t) { caja("informacion", t); }
void f_dlgavis_fallo_u(druv_ventana*, const char16_t* t) { caja("fallo", t); }
void f_dpacerca_cierraDialogoSplash() { log("cierraDialogoSplash"); }

// ---- system ----
size_t f_fichmem_tamanyo(const druv_fichmem* f) { return f ? f->bytes.size() : 0; }
const uint8_t* f_fichmem_datos(const druv_fichmem* f) { return f && !f->bytes.empty() ? f->bytes.data() : nullptr; }
druv_bool f_fichmem_graba_unicode(const druv_fichmem* f, const char16_t* ruta) {
  std::ofstream o(u8p(ruta), std::ios::binary);
  o.write(reinterpret_cast<const char*>(f->bytes.data()), static_cast<std::streamsize>(f->bytes.size()));
  return o.good();
}
void f_fichmem_destruye(druv_fichmem** f) {
  // Logged only when there is something to free, so repeated calls on a cleared pointer leave no
  // trace.
  if (f && *f) log("fichmem_destruye");
  borra(f);
}
druv_bool f_internet_ObtenerFicheroDeInternet_u(const char16_t* url, druv_fichmem** f, char16_t** e,
                                              uint32_t op) {
  log("internet(" + u8p(url) + "," + std::to_string(op) + ")");
  *f = nullptr;
  *e = nullptr;
  // web maps exact URLs to contents. A hit sets only *f and a miss sets only *e, a copy of
  // error_web; the caller owns whichever it gets.
  auto it = g->web.find(std::u16string(druv::vista_u(url)));
  if (it == g->web.end()) {
    *e = copia_u(g->error_web);
    return FALSO;
  }
  *f = nuevo(new druv_fichmem{std::vector<uint8_t>(it->second.begin(), it->second.end())});
  return CIERTO;
}
druv_bool f_descargas_hacer_descarga_e_instalar(druv_ventana*, const char16_t* nombre,
                                              const char16_t* url, const char16_t* carpeta,
                                              druv_bool instalar) {
  log("descarga(" + u8p(nombre) + "," + u8p(url) + "," + u8p(carpeta) + "," + std::to_string(instalar) + ")");
  g->carpeta_descarga = druv::vista_u(carpeta);
  // The hook runs before the result is returned, even when descarga_completa is false, so it can
  // put files in the destination folder or simulate a partial download.
  if (g->al_descargar) g->al_descargar(g->carpeta_descarga);
  return g->descarga_completa;
}
char16_t* f_prinstal_nombre_programa_instalar_u(const char16_t* ed, druv_idioma id) {
  log("prinstal(" + u8p(ed) + "," + std::to_string(id) + ")");
  return copia_u(g->nombre_instalador);
}
char16_t* f_textoins_directorio_instalacion(int32_t tipo, druv_idioma id) {
  log("textoins(" + std::to_string(tipo) + "," + std::to_string(id) + ")");
  return copia_u(g->subcarpeta);
}
// Nothing is launched; the two arguments are stored in ejecutados and success is reported.
druv_bool f_sincro_EjecutaAplicacion_u(const char16_t* p, const char16_t* d) {
  log("ejecuta(" + u8p(p) + "," + u8p(d) + ")");
  g->ejecutados.emplace_back(druv::vista_u(p), druv::vista_u(d));
  return CIERTO;
}
// Reads the entorno map, not the process environment, so results don't depend on the machine.
druv_bool f_getenv_esta_definido_u(const char16_t* n) {
  return g->entorno.count(std::u16string(druv::vista_u(n))) ? CIERTO : FALSO;
}
char16_t* f_getenv_valor_u(const char16_t* n) {
  auto it = g->entorno.find(std::u16string(druv::vista_u(n)));
  return it == g->entorno.end() ? nullptr : copia_u(it->second);
}
char* f_getenv_valor(const char* n) {
  auto it = g->entorno.find(druv::utf16_de_utf8(n));
  return it == g->entorno.end() ? nullptr : copia_c(druv::utf8_de_utf16(it->second));
}
char16_t* f_version_versionMayor_u() { return copia_u(g->version_mayor); }
char f_version_revision() { return g->revision; }
char16_t* f_dirsprog_ruta_base_druv_version() { return copia_u(g->ruta_base); }
char16_t* f_druvdir_creaFicheroTemporalConExt(const char16_t* ext) {
  // Static, so numbering continues across FakeHost instances and names don't repeat within one
  // run.
  static int n = 0;
  std::u16string dir = g->carpeta_temporal.empty() ? druv::utf16_de_utf8(fs::temp_directory_path().string())
                                                   : g->carpeta_temporal;
  std::u16string ruta = dir + sep + u"druvtest_" + druv::utf16_de_utf8(std::to_string(++n)) + u"." +
                        std::u16string(druv::vista_u(ext));
  // The unnamed stream creates an empty file and closes it at once, so the path exists when
  // returned. Extension "txt" on the first call gives druvtest_1.txt.
  std::ofstream(druv::utf8_de_utf16(ruta));
  log("temporal(" + u8p(ext) + ")");
  return copia_u(ruta);
}
druv_arr_cadenas_u* f_lc_LeeFicheroTxt_u(const char16_t* ruta) {
  log("lee_txt(" + u8p(ruta) + ")");
  std::ifstream i(u8p(ruta), std::ios::binary);
  // An unopenable file yields null, while an empty one yields an array with no lines.
  if (!i) return nullptr;
  std::stringstream ss;
  ss << i.rdbuf();
  std::string s = ss.str();
  auto* a = nuevo(new druv_arr_cadenas_u);
  size_t ini = 0;
  while (ini < s.size()) {
    size_t fin = s.find('\n', ini);
    if (fin == std::string::npos) fin = s.size();
    size_t len = fin - ini;
    // Drops a '\r' only when a '\n' follows it; one at the very end of the file is kept.
    // "a\r\n\r\nb" gives "a", "" and "b", and a final newline adds no extra empty line.
    if (fin < s.size() && len && s[fin - 1] == '\r') --len;
    a->v.push_back(druv::utf16_de_utf8(std::string_view(s).substr(ini, len)));
    ini = fin + 1;
  }
  return a;
}
druv_bool f_cdir_borra_fichero_UNICODE(const char16_t* r) {
  log("borra(" + u8p(r) + ")");
  return fs::remove(u8p(r));
}
char16_t* f_cdir_concatena_directorios_UNICODE(const char16_t* d, const char16_t* n) {
  std::u16string s(druv::vista_u(d));
  // Accepts '/' as well as the platform separator, so a directory already ending in either gets no
  // second one. An empty directory returns just the name, not a path from the root.
  if (!s.empty() && s.back() != u'/' && s.back() != sep) s += sep;
  s += druv::vista_u(n);
  return copia_u(s);
}
druv_datos_autor* f_contdruv_crea_datos_autor() { return nullptr; }
// Ignores its arguments, so the callbacks passed in are not run.
int32_t f_buclmain_WinMain(void*, const char16_t*, uint16_t, uint16_t, const char*, druv_fn_crea_programa,
                         druv_fn_crea_datos_autor, druv_fn_principal, int32_t, const char16_t*,
                         const char16_t*, char16_t, const char16_t*, char16_t, const char16_t*,
                         const char16_t*, const char16_t*, char16_t, const char*, const void*) {
  log("buclmain_WinMain");
  return 0;
}
}  // namespace

// Fills in defaults only; the host has no effect until instala is called.
FakeHost::FakeHost() {
  for (druv_idioma i = 0; i < DRUV_NUM_IDIOMAS; ++i) idiomas.emplace_back(i, druv::nombre_idioma(i));
  ruta_base = u"/druv/2019";
}

FakeHost::~FakeHost() {
  // If another host was installed later, g no longer points here and that host's table must stay
  // untouched.
  if (g == this) {
    druv::TablaHost::reinicia();
    g = nullptr;
  }
}

void FakeHost::instala() {
  g = this;
  auto& t = druv::host();
// Expands once for each operation in DRUV_OPERACIONES_HOST, assigning f_ plus its name. An
// operation added to that list needs a matching function above, or this won't compile.
#define DRUVTEST_PON(n) t.n = &f_##n;
  DRUV_OPERACIONES_HOST(DRUVTEST_PON)
#undef DRUVTEST_PON
}

bool FakeHost::llamada(const std::string& prefijo) const {
  for (auto& l : llamadas)
    if (l.rfind(prefijo, 0) == 0) return true;
  return false;
}

// Returns a copy, with the same tag removal the code under test sees. The lookup uses the
// installed host's settings through g, not those of this object.
std::u16string FakeHost::texto_tabla(druv_fn_tabla_mensajes t, druv_idioma idioma) const {
  return std::u16string(druv::vista_u(texto_de(t, idioma)));
}

FakeHost* actual() { return g; }
std::string u8(const std::u16string& s) { return druv::utf8_de_utf16(s); }

}  // namespace druvtest
