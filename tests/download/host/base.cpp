// Memory, strings, containers, pictures, the serialisation reader and the
// internal-error function of the stand-in host.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "guion.h"
#include "interno.h"
#include "texto.h"

using druvhost::Llamada;

namespace druvhost {

// Implements the C functions that handle memory, strings, arrays, sets, pictures and
// length-prefixed data, and logs each such call through a Llamada. Strings come from malloc, by
// way of nueva_u16 and nueva_cad, and go back with std::free, while containers, pictures and
// readers use new and delete. The destroy functions take the address of the caller's pointer and
// null it, so a repeated call finds nothing to free. The picture loaders check every size against
// the bytes given before they copy them into a druv_imagen. The reader works on the caller's block
// and moves its position only after a successful read.
char16_t* nueva_u16(std::u16string_view t) {
  auto* r = static_cast<char16_t*>(std::malloc((t.size() + 1) * sizeof(char16_t)));
  if (!r) return nullptr;
  if (!t.empty()) std::memcpy(r, t.data(), t.size() * sizeof(char16_t));
  r[t.size()] = 0;
  return r;
}

char* nueva_cad(std::string_view t) {
  auto* r = static_cast<char*>(std::malloc(t.size() + 1));
  if (!r) return nullptr;
  if (!t.empty()) std::memcpy(r, t.data(), t.size());
  r[t.size()] = 0;
  return r;
}

std::string texto_log(const char16_t* t) { return t ? entre_comillas(a_utf8(t)) : "NULL"; }

// The log line is written by the destructor. For an unnamed Llamada that is the end of its own
// statement, before the rest of the function runs, so an error_interno call made later is logged
// after its caller. With a non-null array and index 3, arrulong_dato logs arrulong_dato(obj, 3).
Llamada::Llamada(const char* operacion) : linea_(operacion) { linea_ += '('; }
Llamada::~Llamada() { registra(linea_ + ")" + resultado_); }
Llamada& Llamada::arg(const std::string& a) {
  if (!primero_) linea_ += ", ";
  primero_ = false;
  linea_ += a;
  return *this;
}
Llamada& Llamada::t(const char16_t* texto) { return arg(texto_log(texto)); }
Llamada& Llamada::c(const char* texto) { return arg(texto ? entre_comillas(texto) : "NULL"); }
Llamada& Llamada::n(long long valor) { return arg(std::to_string(valor)); }
// Logs only whether there is an object: an address would differ from run to run and make logs
// impossible to compare.
Llamada& Llamada::p(const void* puntero) { return arg(puntero ? "obj" : "NULL"); }
Llamada& Llamada::r(const std::string& crudo) { return arg(crudo); }
// Kept apart from linea_ because the closing parenthesis goes between the two; a second call
// replaces the first result.
Llamada& Llamada::resultado(const std::string& valor) {
  resultado_ = " -> " + valor;
  return *this;
}

}  // namespace druvhost

namespace {

// Built byte by byte, so it works at any alignment and on any host byte order. Each byte is
// widened before the shift, since p[3] << 24 as a signed int could overflow. The bytes 28 00 00 00
// (hex) give 40.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The size of a BITMAPINFOHEADER-described bitmap of this many pixels
// (positive sizes), held at LLONG_MAX / 4 where it would overflow: no
// buffer is that large.
long long bytes_de_mapa(long long ancho, long long alto, int bits) {
  // A quarter of the range, so that imagen_de_icono can add two such sizes, a palette and a header
  // without overflow.
  constexpr long long kTope = std::numeric_limits<long long>::max() / 4;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, 16 bytes.
  long long fila = ((ancho * bits + 31) / 32) * 4;
  // Tested by division, before the product that could overflow is formed.
  if (alto > 0 && fila > kTope / alto) return kTope;
  return fila * alto;
}

bool imagen_de_icono(const uint8_t* bytes, size_t tam, std::int32_t& ancho, std::int32_t& alto,
                     std::uint16_t& bits);

}  // namespace

extern "C" {

void* mem_reserva(size_t tam) {
  Llamada("mem_reserva").n(static_cast<long long>(tam));
  // A size of 0 gives null without allocating; any other block comes back zeroed.
  return tam ? std::calloc(1, tam) : nullptr;
}

void mem_libera(void** bloque) {
  Llamada("mem_libera").p(bloque ? *bloque : nullptr);
  if (!bloque) return;
  std::free(*bloque);
  *bloque = nullptr;
}

char* cad_copia(const char* cadena) {
  Llamada("cad_copia").c(cadena);
  return cadena ? druvhost::nueva_cad(cadena) : nullptr;
}

void cad_destruye(char** cadena) {
  Llamada("cad_destruye").c(cadena ? *cadena : nullptr);
  if (!cadena) return;
  std::free(*cadena);
  *cadena = nullptr;
}

druv_bool cad_es_subcadena_inicial(const char* cadena, const char* subcadena) {
  // An empty subcadena is the start of any string, as strncmp over 0 characters returns 0; a null
  // on either side gives false.
  druv_bool r = cadena && subcadena &&
                std::strncmp(cadena, subcadena, std::strlen(subcadena)) == 0;
  Llamada("cad_es_subcadena_inicial").c(cadena).c(subcadena).resultado(std::to_string(r));
  return r;
}

druv_bool cad_es_subcadena_final(const char* cadena, const char* subcadena) {
  druv_bool r = FALSO;
  if (cadena && subcadena) {
    std::size_t a = std::strlen(cadena), b = std::strlen(subcadena);
    // b <= a must be tested first, or a - b would wrap. For "setup.exe" and ".exe" the lengths are
    // 9 and 4, so the comparison starts at index 5.
    r = b <= a && std::strcmp(cadena + a - b, subcadena) == 0;
  }
  Llamada("cad_es_subcadena_final").c(cadena).c(subcadena).resultado(std::to_string(r));
  return r;
}

char16_t* widestr_copia(const char16_t* cadena) {
  Llamada("widestr_copia").t(cadena);
  return cadena ? druvhost::nueva_u16(cadena) : nullptr;
}

char16_t* widestr_desde_cadena(const char* cadena) {
  Llamada("widestr_desde_cadena").c(cadena);
  if (!cadena) return nullptr;
  std::u16string w;
  // Each byte becomes the character of the same number, as in Latin-1. Without the cast to
  // unsigned char, 0xE9 would turn into 0xFFE9 where char is signed.
  for (const char* p = cadena; *p; ++p) w += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return druvhost::nueva_u16(w);
}

void widestr_destruye(char16_t** cadena) {
  Llamada("widestr_destruye").t(cadena ? *cadena : nullptr);
  if (!cadena) return;
  std::free(*cadena);
  *cadena = nullptr;
}

druv_bool widestr_cadenas_iguales_may_o_min(const char16_t* a, const char16_t* b) {
  druv_bool r = FALSO;
  if (a && b) {
    auto baja = [](char16_t c) -> char16_t {
      // Folds A-Z and the Latin-1 capitals, whose small letters lie 32 higher. 0xD7 is the
      // multiplication sign, not a letter, and would otherwise equal the division sign 0xF7.
      // Letters beyond Latin-1 must match exactly.
      if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
      return c;
    };
    while (*a && *b && baja(*a) == baja(*b)) ++a, ++b;
    // Equal only if both strings ended together: "Abc" against "abcd" stops with "d" left over and
    // gives false.
    r = *a == 0 && *b == 0;
  }
  Llamada("widestr_cadenas_iguales_may_o_min").t(a).t(b).resultado(std::to_string(r));
  return r;
}

druv_arr_ulong* arrulong_crea(void) {
  Llamada("arrulong_crea");
  return new druv_arr_ulong;
}

void arrulong_anade(druv_arr_ulong* arr, uint32_t valor) {
  Llamada("arrulong_anade").p(arr).n(valor);
  if (arr) arr->v.push_back(valor);
}

uint32_t arrulong_num(const druv_arr_ulong* arr) {
  uint32_t n = arr ? static_cast<uint32_t>(arr->v.size()) : 0;
  Llamada("arrulong_num").p(arr).resultado(std::to_string(n));
  return n;
}

uint32_t arrulong_dato(const druv_arr_ulong* arr, uint32_t indice) {
  Llamada("arrulong_dato").p(arr).n(indice);
  if (!arr || indice >= arr->v.size()) {
    // error_interno returns, so the caller gets 0, which may also be a stored value; only the log
    // and the failed outcome tell the two apart.
    error_interno(__FILE__, __LINE__, "indice < arrulong_num(arr)");
    return 0;
  }
  return arr->v[indice];
}

druv_arr_ulong* arrulong_copia(const druv_arr_ulong* arr) {
  Llamada("arrulong_copia").p(arr);
  return arr ? new druv_arr_ulong(*arr) : nullptr;
}

void arrulong_destruye(druv_arr_ulong** arr) {
  Llamada("arrulong_destruye").p(arr ? *arr : nullptr);
  if (!arr) return;
  delete *arr;
  *arr = nullptr;
}

uint32_t arrcadu_num(const druv_arr_cadenas_u* arr) {
  uint32_t n = arr ? static_cast<uint32_t>(arr->v.size()) : 0;
  Llamada("arrcadu_num").p(arr).resultado(std::to_string(n));
  return n;
}

const char16_t* arrcadu_dato(const druv_arr_cadenas_u* arr, uint32_t indice) {
  Llamada("arrcadu_dato").p(arr).n(indice);
  if (!arr || indice >= arr->v.size()) {
    error_interno(__FILE__, __LINE__, "indice < arrcadu_num(arr)");
    return nullptr;
  }
  // The string still belongs to the array: the caller must not free it, nor use it after
  // arrcadu_destruye.
  return arr->v[indice];
}

void arrcadu_destruye(druv_arr_cadenas_u** arr) {
  Llamada("arrcadu_destruye").p(arr ? *arr : nullptr);
  // The inner pointer is tested too, because the strings are reached through it before the array
  // is deleted.
  if (!arr || !*arr) return;
  for (char16_t* t : (*arr)->v) std::free(t);
  delete *arr;
  *arr = nullptr;
}

druv_cjt_cadenas* cjtcad_crea(void) {
  Llamada("cjtcad_crea");
  return new druv_cjt_cadenas;
}

druv_bool cjtcad_anade(druv_cjt_cadenas* cjt, const char* cadena) {
  druv_bool r = FALSO;
  if (cjt && cadena) {
    r = CIERTO;
    // A linear, case-sensitive search. A duplicate returns FALSO and adds nothing, so the elements
    // keep the order in which they were first added.
    for (char* e : cjt->v)
      if (std::strcmp(e, cadena) == 0) r = FALSO;
    if (r) cjt->v.push_back(druvhost::nueva_cad(cadena));
  }
  Llamada("cjtcad_anade").p(cjt).c(cadena).resultado(std::to_string(r));
  return r;
}

uint32_t cjtcad_num(const druv_cjt_cadenas* cjt) {
  uint32_t n = cjt ? static_cast<uint32_t>(cjt->v.size()) : 0;
  Llamada("cjtcad_num").p(cjt).resultado(std::to_string(n));
  return n;
}

const char* cjtcad_dato(const druv_cjt_cadenas* cjt, uint32_t indice) {
  Llamada("cjtcad_dato").p(cjt).n(indice);
  if (!cjt || indice >= cjt->v.size()) {
    error_interno(__FILE__, __LINE__, "indice < cjtcad_num(cjt)");
    return nullptr;
  }
  return cjt->v[indice];
}

druv_cjt_cadenas* cjtcad_copia(const druv_cjt_cadenas* cjt) {
  Llamada("cjtcad_copia").p(cjt);
  if (!cjt) return nullptr;
  auto* r = new druv_cjt_cadenas;
  // Every string is duplicated, so the two sets can be destroyed independently.
  for (char* e : cjt->v) r->v.push_back(druvhost::nueva_cad(e));
  return r;
}

void cjtcad_destruye(druv_cjt_cadenas** cjt) {
  Llamada("cjtcad_destruye").p(cjt ? *cjt : nullptr);
  if (!cjt || !*cjt) return;
  for (char* e : (*cjt)->v) std::free(e);
  delete *cjt;
  *cjt = nullptr;
}

// A Windows bitmap file: "BM", the file size at 2, the pixel offset at 10,
// then a BITMAPINFOHEADER (size 40 or more, width, height, planes 1, bits).
druv_imagen* recurso_carga_imagen(const uint8_t* bytes, size_t tam) {
  Llamada("recurso_carga_imagen").n(static_cast<long long>(tam));
  // 54 bytes are the 14-byte file header and a 40-byte BITMAPINFOHEADER, enough for all the
  // fixed-offset reads below.
  if (!bytes || tam < 54 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  std::uint32_t tam_fichero = le32(bytes + 2), desplazamiento = le32(bytes + 10);
  std::uint32_t cabecera = le32(bytes + 14);
  auto ancho = static_cast<std::int32_t>(le32(bytes + 18));
  auto alto = static_cast<std::int32_t>(le32(bytes + 22));
  std::uint16_t planos = le16(bytes + 26), bits = le16(bytes + 28);
  // The declared file size must equal tam, which refuses a truncated file. A height of INT32_MIN
  // is refused because its magnitude does not fit the int32_t stored below.
  if (tam_fichero != tam || cabecera < 40 || 14 + cabecera > tam || planos != 1 || ancho <= 0 ||
      alto == 0 || alto == INT32_MIN || (bits != 1 && bits != 4 && bits != 8 && bits != 16 &&
                                         bits != 24 && bits != 32))
    return nullptr;
  // A negative height marks a bitmap stored top row first; it takes the same space, so only the
  // magnitude counts from here on.
  long long abs_alto = alto < 0 ? -static_cast<long long>(alto) : alto;
  // The offset is compared with tam first, so the unsigned subtraction cannot wrap. A 2x2 bitmap
  // at 24 bits has rows of 8 bytes, 16 in all, and with offset 54 needs a file of at least 70
  // bytes.
  if (desplazamiento > tam || static_cast<long long>(tam - desplazamiento) <
                                  bytes_de_mapa(ancho, abs_alto, bits))
    return nullptr;
  auto* img = new druv_imagen;
  img->ancho = ancho;
  img->alto = static_cast<std::int32_t>(abs_alto);
  img->bits = bits;
  img->bytes.assign(bytes, bytes + tam);
  return img;
}

}  // extern "C"

namespace {

// One icon image: a BITMAPINFOHEADER whose height counts the colour and the
// mask bitmaps, a palette for 8 bits or fewer, the colour bitmap, then the
// 1-bit mask; or a PNG image. False when the bytes are not one.
bool imagen_de_icono(const uint8_t* bytes, size_t tam, std::int32_t& ancho, std::int32_t& alto,
                     std::uint16_t& bits) {
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes reach to the end of the width and height, which PNG stores at 16 and 20 with the high
  // byte first, so le32 cannot read them.
  if (tam >= 24 && std::memcmp(bytes, png, 8) == 0) {
    ancho = static_cast<std::int32_t>((std::uint32_t{bytes[16]} << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]);
    alto = static_cast<std::int32_t>((std::uint32_t{bytes[20]} << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]);
    bits = 32;
    return ancho > 0 && alto > 0;
  }
  if (tam < 40) return false;
  std::uint32_t cabecera = le32(bytes);
  ancho = static_cast<std::int32_t>(le32(bytes + 4));
  std::int32_t alto2 = static_cast<std::int32_t>(le32(bytes + 8));
  std::uint16_t planos = le16(bytes + 12);
  bits = le16(bytes + 14);
  // The stored height covers the colour bitmap and the mask, so it must be even; half of it is the
  // icon's height.
  if (cabecera != 40 || ancho <= 0 || ancho > 1024 || alto2 <= 0 || alto2 % 2 != 0 ||
      alto2 / 2 > 1024 || planos != 1 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return false;
  alto = alto2 / 2;
  // Four bytes for each palette entry: at 4 bits, 16 entries take 64 bytes.
  long long paleta = bits <= 8 ? (1LL << bits) * 4 : 0;
  // A 16x16 icon at 32 bits needs 40 + 0 + 1024 + 64 = 1128 bytes; the mask rows take 4 bytes each
  // after padding. Extra bytes at the end are accepted.
  long long necesarios = 40 + paleta + bytes_de_mapa(ancho, alto, bits) + bytes_de_mapa(ancho, alto, 1);
  return static_cast<long long>(tam) >= necesarios;
}

}  // namespace

extern "C" {

// An icon: either an icon file (a directory of images, each of which must
// lie inside the bytes and be a valid image) or one icon image.
druv_imagen* recurso_carga_icono(const uint8_t* bytes, size_t tam) {
  Llamada("recurso_carga_icono").n(static_cast<long long>(tam));
  if (!bytes) return nullptr;
  // Starting from an area of 0 lets the first directory image in; a later one replaces it only
  // with a strictly larger area, so the earlier wins a tie.
  std::int32_t ancho = 0, alto = 0;
  std::uint16_t bits = 0;
  // A directory begins with the words 0 and 1. A lone image cannot be mistaken for one, as it
  // begins with 40 or with the PNG signature.
  if (tam >= 6 && le16(bytes) == 0 && le16(bytes + 2) == 1) {
    std::size_t num = le16(bytes + 4);
    // A 6-byte header and 16 bytes per entry: two images need at least 38 bytes before any image
    // data.
    if (num == 0 || tam < 6 + 16 * num) return nullptr;
    for (std::size_t k = 0; k < num; ++k) {
      const uint8_t* e = bytes + 6 + 16 * k;
      // The offset must lie past the directory and within tam before tam - desde is formed, so
      // nothing wraps. One bad image refuses the whole icon.
      std::uint32_t tam_img = le32(e + 8), desde = le32(e + 12);
      std::int32_t a, h;
      std::uint16_t b;
      if (desde < 6 + 16 * num || desde > tam || tam_img > tam - desde ||
          !imagen_de_icono(bytes + desde, tam_img, a, h, b))
        return nullptr;
      // The largest one shows; areas in 64 bits, since a damaged image can
      // claim any size.
      if (static_cast<long long>(a) * h > static_cast<long long>(ancho) * alto)
        ancho = a, alto = h, bits = b;
    }
  } else if (!imagen_de_icono(bytes, tam, ancho, alto, bits)) {
    return nullptr;
  }
  auto* img = new druv_imagen;
  img->es_icono = true;
  img->ancho = ancho;
  img->alto = alto;
  img->bits = bits;
  img->bytes.assign(bytes, bytes + tam);
  return img;
}

druv_imagen* imagen_copia(const druv_imagen* imagen) {
  Llamada("imagen_copia").p(imagen);
  return imagen ? new druv_imagen(*imagen) : nullptr;
}

void imagen_destruye(druv_imagen** imagen) {
  Llamada("imagen_destruye").p(imagen ? *imagen : nullptr);
  if (!imagen) return;
  delete *imagen;
  *imagen = nullptr;
}

druv_lector* druvsave_fichmem_para_lectura(const uint8_t* bloque, size_t tam) {
  Llamada("druvsave_fichmem_para_lectura").n(static_cast<long long>(tam));
  // A null block is accepted only with size 0, which gives a reader whose reads all fail.
  if (!bloque && tam) return nullptr;
  return new druv_lector{bloque, tam};
}

druv_bool druvsave_lee_cadena(druv_lector* lector, char** cadena) {
  druv_bool r = FALSO;
  // Cleared before any check, so after a failed read the caller holds null and can still call
  // cad_destruye.
  if (cadena) *cadena = nullptr;
  if (lector && cadena && lector->tam - lector->pos >= 2) {
    // A 2-byte length, then that many bytes with no terminator: 03 00 61 62 63 (hex) gives "abc"
    // and moves pos by 5. A length beyond the bytes left fails and leaves pos where it was.
    std::size_t n = le16(lector->datos + lector->pos);
    if (lector->tam - lector->pos - 2 >= n) {
      *cadena = druvhost::nueva_cad(std::string_view(
          reinterpret_cast<const char*>(lector->datos + lector->pos + 2), n));
      lector->pos += 2 + n;
      r = CIERTO;
    }
  }
  Llamada("druvsave_lee_cadena").p(lector).resultado(
      r ? druvhost::entre_comillas(*cadena) : std::string("0"));
  return r;
}

druv_bool druvsave_lee_arr_ulong(druv_lector* lector, druv_arr_ulong** arr) {
  druv_bool r = FALSO;
  if (arr) *arr = nullptr;
  std::uint32_t k = 0;
  if (lector && arr && lector->tam - lector->pos >= 4) {
    // A 4-byte count, then the values. With 12 bytes left, (12 - 4) / 4 = 2, so a count of 2 is
    // read and 3 is refused, with pos unmoved.
    k = le32(lector->datos + lector->pos);
    // The count is checked against the bytes left before anything is
    // allocated, so a bad count cannot ask for gigabytes.
    if ((lector->tam - lector->pos - 4) / 4 >= k) {
      auto* a = new druv_arr_ulong;
      a->v.reserve(k);
      for (std::uint32_t i = 0; i < k; ++i) a->v.push_back(le32(lector->datos + lector->pos + 4 + 4 * i));
      lector->pos += 4 + 4 * static_cast<std::size_t>(k);
      *arr = a;
      r = CIERTO;
    }
  }
  Llamada("druvsave_lee_arr_ulong").p(lector).resultado(r ? std::to_string(k) + " values" : "0");
  return r;
}

void druvsave_cierra_fichmem_para_lectura(druv_lector** lector) {
  Llamada("druvsave_cierra_fichmem_para_lectura").p(lector ? *lector : nullptr);
  if (!lector) return;
  // Frees the reader alone; the block it read from remains the caller's.
  delete *lector;
  *lector = nullptr;
}

// Reports the failed check on standard error and in the log, and returns:
// the caller goes on with its stated fallback.
void error_interno(const char* fichero, int32_t linea, const char* expresion) {
  Llamada("error_interno").c(fichero).n(linea).c(expresion);
  // Whatever the caller does with its fallback, the run counts as failed from here on.
  druvhost::anota_fallo();
  std::fprintf(stderr, "Internal error in %s - lin %d\n\nExpr: %s\n", fichero ? fichero : "?",
               static_cast<int>(linea), expresion ? expresion : "");
}

}  // extern "C"
