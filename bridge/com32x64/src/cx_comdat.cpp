// Command data containers: writing values into a growing buffer, and
// reading a block's bytes back through an index built once.
#include "com32x64/cx_comdat.h"

#include <cstring>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mem.h"

namespace {

constexpr std::uint32_t kMaxNombre = 255;  // name length byte, zero included

std::uint32_t cuenta(const cx_comdat_t* comdat) { return cx_le_u32(comdat->num_valores); }

// Makes room for `tam` more bytes after `ocupado`; the new capacity is the
// next multiple of 1024 strictly above what is needed. False when the
// buffer cannot grow (nothing is written then).
bool haz_sitio(cx_comdat_t* comdat, std::uint64_t tam) {
  std::uint64_t tam_minimo_nuevo = static_cast<std::uint64_t>(comdat->ocupado) + tam;
  if (tam_minimo_nuevo <= comdat->capacidad) return true;
  std::uint64_t nuevo_tam =
      (tam_minimo_nuevo + cx_comdat_TAM_BLOQUE) / cx_comdat_TAM_BLOQUE * cx_comdat_TAM_BLOQUE;
  if (!cx_assert(nuevo_tam >= tam_minimo_nuevo)) return false;
  if (!cx_assert(nuevo_tam <= 0xFFFFFFFFu)) return false;  // the format counts in 32 bits
  auto* nuevo = static_cast<std::uint8_t*>(i_realloc(comdat->buffer, nuevo_tam));
  if (!nuevo) return false;
  comdat->buffer = nuevo;
  comdat->num_valores = nuevo;
  comdat->capacidad = static_cast<std::uint32_t>(nuevo_tam);
  return true;
}

void pon_bytes(cx_comdat_t* comdat, const void* bytes, std::uint32_t tam) {
  if (tam > 0 && bytes) std::memcpy(comdat->buffer + comdat->offset, bytes, tam);
  else if (tam > 0) std::memset(comdat->buffer + comdat->offset, 0, tam);
  comdat->offset += tam;
  comdat->ocupado = comdat->offset;
}

void pon_u8(cx_comdat_t* comdat, std::uint8_t v) { pon_bytes(comdat, &v, 1); }

void pon_u32(cx_comdat_t* comdat, std::uint32_t v) {
  std::uint8_t b[4];
  cx_le_pon_u32(b, v);
  pon_bytes(comdat, b, 4);
}

// Writes one whole value (header and payload) or nothing. A name too long
// for the length byte is cut to 254 characters after the report, so the
// value keeps its position.
void graba_valor(cx_comdat_t* comdat, std::uint8_t tipoDato, const char* nombre,
                 const void* cuerpo, std::uint32_t tam_cuerpo, bool con_cuenta,
                 std::uint32_t cuenta_cuerpo) {
  if (!comdat) return;
  if (!cx_assert(comdat->tipo == cx_comdat_tipo_ESCRITURA)) return;
  if (!nombre) nombre = "";
  std::size_t len = std::strlen(nombre) + 1;
  if (!cx_assert(len < 256)) len = kMaxNombre;
  std::uint64_t total = 2 + len + (con_cuenta ? 4 : 0) + static_cast<std::uint64_t>(tam_cuerpo);
  if (!haz_sitio(comdat, total)) return;
  pon_u8(comdat, tipoDato);
  pon_u8(comdat, static_cast<std::uint8_t>(len));
  pon_bytes(comdat, nombre, static_cast<std::uint32_t>(len - 1));
  pon_u8(comdat, 0);
  if (con_cuenta) pon_u32(comdat, cuenta_cuerpo);
  pon_bytes(comdat, cuerpo, tam_cuerpo);
  cx_le_pon_u32(comdat->num_valores, cuenta(comdat) + 1);
}

// Bounds of every read: the cursor plus the bytes wanted must stay within
// `ocupado`.
bool puede_leer(cx_comdat_t* comdat, std::uint64_t tam) {
  return cx_assert((comdat->offset + tam) <= comdat->ocupado);
}

bool lee_u8(cx_comdat_t* comdat, std::uint8_t* v) {
  if (!puede_leer(comdat, 1)) return false;
  *v = comdat->buffer[comdat->offset++];
  return true;
}

bool lee_u32(cx_comdat_t* comdat, std::uint32_t* v) {
  if (!puede_leer(comdat, 4)) return false;
  *v = cx_le_u32(comdat->buffer + comdat->offset);
  comdat->offset += 4;
  return true;
}

bool salta(cx_comdat_t* comdat, std::uint64_t tam) {
  if (!puede_leer(comdat, tam)) return false;
  comdat->offset += static_cast<std::uint32_t>(tam);
  return true;
}

// Steps over the payload of a value of type `tipoDato`; false when it runs
// past the end.
bool salta_cuerpo(cx_comdat_t* comdat, std::uint8_t tipoDato) {
  switch (tipoDato) {
    case com32x64_tipoDato_desconocido:
      cx_informa_assert(__FILE__, __LINE__, "valor->tipoDato != com32x64_tipoDato_desconocido");
      return true;
    case 1: return salta(comdat, 1);
    case 2: return salta(comdat, 2);
    case com32x64_tipoDato_long: return salta(comdat, 4);
    case com32x64_tipoDato_double: return salta(comdat, 8);
    case com32x64_tipoDato_buffer:
    case com32x64_tipoDato_cadena:
    case 7: {
      std::uint32_t n;
      return lee_u32(comdat, &n) && salta(comdat, n);
    }
    case 8: return salta(comdat, 8);
    case 9:
    case 10: {
      std::uint32_t m;
      if (!lee_u32(comdat, &m) || !salta(comdat, 4 * static_cast<std::uint64_t>(m))) return false;
      for (std::uint32_t i = 0; i < m; ++i) {
        std::uint32_t k;
        if (!lee_u32(comdat, &k) || !salta(comdat, k)) return false;
      }
      return true;
    }
    default: return true;  // 11 and above carry nothing
  }
}

// The index entry of a value of the wanted type at `posicion`, or null.
const cx_comdat_valor_t* valor_de(cx_comdat_t* comdat, std::uint32_t posicion,
                                  std::uint8_t tipoDato) {
  if (!comdat) return nullptr;
  if (!cx_assert(comdat->tipo == cx_comdat_tipo_LECTURA)) return nullptr;
  if (posicion >= comdat->num_indice) return nullptr;
  const cx_comdat_valor_t* valor = &comdat->indice[posicion];
  return valor->tipoDato == tipoDato ? valor : nullptr;
}

// Reads the count and bytes of a buffer or text payload in place.
const std::uint8_t* lee_cuerpo_contado(cx_comdat_t* comdat, const cx_comdat_valor_t* valor,
                                       std::uint32_t* tam) {
  *tam = 0;
  comdat->offset = valor->offset_datos;
  std::uint32_t n;
  if (!lee_u32(comdat, &n) || !puede_leer(comdat, n)) return nullptr;
  const std::uint8_t* bytes = comdat->buffer + comdat->offset;
  comdat->offset += n;
  *tam = n;
  return n ? bytes : nullptr;
}

}  // namespace

cx_comdat_t* cx_comdat_crea_para_grabar(const char* nombre_servicio) {
  if (cx_traza_activa()) {
    cx_traza("*** cx_comdat_crea_para_grabar(");
    cx_traza("DatosSalida)... ");
    cx_traza("\n");
  }
  auto* comdat = static_cast<cx_comdat_t*>(i_malloc(sizeof(cx_comdat_t)));
  if (!comdat) return nullptr;
  comdat->buffer = static_cast<std::uint8_t*>(i_malloc(cx_comdat_TAM_BLOQUE));
  if (!comdat->buffer) {
    i_free(&comdat);
    return nullptr;
  }
  comdat->nombre = cx_mem_copia_cadena(nombre_servicio ? nombre_servicio : "");
  comdat->tipo = cx_comdat_tipo_ESCRITURA;
  comdat->origen = 0;
  comdat->id_bloque_MCCom = 0;
  comdat->shared_MCCom = nullptr;
  comdat->capacidad = cx_comdat_TAM_BLOQUE;
  comdat->num_valores = comdat->buffer;
  cx_le_pon_u32(comdat->num_valores, 0);
  comdat->ocupado = comdat->offset = 4;
  comdat->num_indice = 0;
  comdat->indice = nullptr;
  if (cx_traza_activa()) {
    cx_traza("*** -> ");
    cx_traza_direccion(comdat);
    cx_traza("\n");
  }
  return comdat;
}

void cx_comdat_graba_long(cx_comdat_t* comdat, const char* nombre, std::int32_t valor) {
  std::uint8_t b[4];
  cx_le_pon_u32(b, static_cast<std::uint32_t>(valor));
  graba_valor(comdat, com32x64_tipoDato_long, nombre, b, 4, false, 0);
}

void cx_comdat_graba_double(cx_comdat_t* comdat, const char* nombre, double valor) {
  std::uint8_t b[8];
  cx_le_pon_double(b, valor);
  graba_valor(comdat, com32x64_tipoDato_double, nombre, b, 8, false, 0);
}

void cx_comdat_graba_buffer(cx_comdat_t* comdat, const char* nombre, const void* bytes,
                            std::uint32_t tam) {
  // Without bytes nothing can be copied: the value goes out empty.
  if (!cx_assert(bytes != NULL || tam == 0)) tam = 0;
  graba_valor(comdat, com32x64_tipoDato_buffer, nombre, bytes, tam, true, tam);
}

void cx_comdat_graba_cadena(cx_comdat_t* comdat, const char* nombre, const char* texto) {
  std::size_t n = texto ? std::strlen(texto) + 1 : 0;
  if (!cx_assert(n < 0xFFFFFFFFu)) n = 0;
  graba_valor(comdat, com32x64_tipoDato_cadena, nombre, texto, static_cast<std::uint32_t>(n),
              true, static_cast<std::uint32_t>(n));
}

void cx_comdat_asigna_bloque(cx_comdat_t* comdat, std::uint32_t id_bloque_MCCom,
                             cx_shared_t** shared_MCCom) {
  if (!cx_assert_no_nulo(comdat)) return;
  bool libre = cx_assert(comdat->id_bloque_MCCom == 0);
  libre = cx_assert(comdat->shared_MCCom == NULL) && libre;
  bool escritura = cx_assert(comdat->tipo == cx_comdat_tipo_ESCRITURA);
  if (!cx_assert(shared_MCCom != NULL && *shared_MCCom != NULL)) return;
  if (!libre || !escritura) return;
  comdat->id_bloque_MCCom = id_bloque_MCCom;
  comdat->shared_MCCom = *shared_MCCom;
  *shared_MCCom = nullptr;
}

cx_comdat_t* cx_comdat_crea_para_leer(const char* nombre_servicio, std::uint32_t id_bloque_MCCom,
                                      cx_shared_t** shared_MCCom, std::uint8_t* datos,
                                      std::uint32_t tam) {
  if (cx_traza_activa()) {
    cx_traza("*** cx_comdat_crea_para_leer(");
    cx_traza("DatosEntrada)");
  }
  cx_assert(id_bloque_MCCom != 0);
  if (!cx_assert(shared_MCCom != NULL)) {
    if (datos) i_free(&datos);  // taken over, so not leaked
    return nullptr;
  }
  auto* comdat = static_cast<cx_comdat_t*>(i_malloc(sizeof(cx_comdat_t)));
  if (!comdat) {
    if (datos) i_free(&datos);
    return nullptr;
  }
  comdat->nombre = cx_mem_copia_cadena(nombre_servicio ? nombre_servicio : "");
  comdat->id_bloque_MCCom = id_bloque_MCCom;
  comdat->shared_MCCom = *shared_MCCom;
  *shared_MCCom = nullptr;
  comdat->origen = 1;
  comdat->tipo = cx_comdat_tipo_LECTURA;
  comdat->buffer = datos;
  comdat->num_valores = datos;
  comdat->capacidad = datos ? tam : 0;
  comdat->ocupado = comdat->capacidad;
  comdat->offset = 0;
  comdat->num_indice = 0;
  comdat->indice = nullptr;

  std::uint32_t num_valores = 0;
  if (!lee_u32(comdat, &num_valores)) num_valores = 0;
  if (num_valores != 0) {
    // Every value takes at least its two header bytes, which bounds the
    // index however large the count claims to be.
    std::uint32_t cabe = (comdat->ocupado - comdat->offset) / 2;
    std::uint32_t reserva = num_valores < cabe ? num_valores : cabe;
    if (reserva > 0)
      comdat->indice =
          static_cast<cx_comdat_valor_t*>(i_malloc(reserva * sizeof(cx_comdat_valor_t)));
    for (std::uint32_t i = 0; i < num_valores; ++i) {
      std::uint8_t tipoDato, len;
      if (i >= reserva || !comdat->indice) {
        puede_leer(comdat, 2);  // reports the count that the bytes cannot hold
        break;
      }
      if (!lee_u8(comdat, &tipoDato) || !lee_u8(comdat, &len)) break;
      const char* nombre = nullptr;
      if (len > 0) {
        if (!puede_leer(comdat, len)) break;
        nombre = reinterpret_cast<const char*>(comdat->buffer + comdat->offset);
        // A name must end in its zero byte, or it could not be read safely.
        if (!cx_assert(nombre[len - 1] == 0)) nombre = nullptr;
        comdat->offset += len;
      }
      std::uint32_t offset_datos = comdat->offset;
      if (!salta_cuerpo(comdat, tipoDato)) break;
      cx_comdat_valor_t& valor = comdat->indice[comdat->num_indice++];
      valor.tipoDato = tipoDato;
      valor.nombre = nombre;
      valor.offset_datos = offset_datos;
      valor.copia = nullptr;
    }
  }
  comdat->offset = 0;
  if (cx_traza_activa()) {
    cx_traza(" -> ");
    cx_traza_direccion(comdat);
    cx_traza("\n");
  }
  return comdat;
}

std::int32_t cx_comdat_lee_long(cx_comdat_t* comdat, std::uint32_t posicion) {
  const cx_comdat_valor_t* valor = valor_de(comdat, posicion, com32x64_tipoDato_long);
  if (!valor) return 0;
  return static_cast<std::int32_t>(cx_le_u32(comdat->buffer + valor->offset_datos));
}

double cx_comdat_lee_double(cx_comdat_t* comdat, std::uint32_t posicion) {
  const cx_comdat_valor_t* valor = valor_de(comdat, posicion, com32x64_tipoDato_double);
  if (!valor) return 0.0;
  return cx_le_double(comdat->buffer + valor->offset_datos);
}

const std::uint8_t* cx_comdat_lee_buffer(cx_comdat_t* comdat, std::uint32_t posicion,
                                         std::uint32_t* tam) {
  std::uint32_t n = 0;
  const std::uint8_t* bytes = nullptr;
  if (const cx_comdat_valor_t* valor = valor_de(comdat, posicion, com32x64_tipoDato_buffer))
    bytes = lee_cuerpo_contado(comdat, valor, &n);
  if (tam) *tam = n;
  return bytes;
}

const char* cx_comdat_lee_cadena(cx_comdat_t* comdat, std::uint32_t posicion) {
  const cx_comdat_valor_t* valor = valor_de(comdat, posicion, com32x64_tipoDato_cadena);
  if (!valor) return nullptr;
  std::uint32_t n;
  const std::uint8_t* bytes = lee_cuerpo_contado(comdat, valor, &n);
  if (!bytes) return nullptr;
  // A text must end in its zero byte; otherwise it is not handed out.
  const char* texto = reinterpret_cast<const char*>(bytes);
  if (!cx_assert(texto[n - 1] == 0)) return nullptr;
  return texto;
}

std::uint8_t cx_comdat_tipo_valor(const cx_comdat_t* comdat, std::uint32_t posicion) {
  if (!comdat || comdat->tipo != cx_comdat_tipo_LECTURA || posicion >= comdat->num_indice)
    return com32x64_tipoDato_desconocido;
  return comdat->indice[posicion].tipoDato;
}

const char* cx_comdat_nombre_valor(const cx_comdat_t* comdat, std::uint32_t posicion) {
  if (!comdat || comdat->tipo != cx_comdat_tipo_LECTURA || posicion >= comdat->num_indice)
    return nullptr;
  return comdat->indice[posicion].nombre;
}

std::uint32_t cx_comdat_num_valores(const cx_comdat_t* comdat) {
  if (!comdat) return 0;
  return comdat->tipo == cx_comdat_tipo_ESCRITURA ? cuenta(comdat) : comdat->num_indice;
}

std::uint32_t cx_comdat_id_bloque(const cx_comdat_t* comdat) {
  return comdat ? comdat->id_bloque_MCCom : 0;
}

std::uint32_t cx_comdat_ocupado(const cx_comdat_t* comdat) { return comdat ? comdat->ocupado : 0; }

const std::uint8_t* cx_comdat_buffer(const cx_comdat_t* comdat) {
  return comdat ? comdat->buffer : nullptr;
}

void cx_comdat_destruye(cx_comdat_t** pcomdat) {
  cx_comdat_t* comdat = pcomdat ? *pcomdat : nullptr;
  if (!cx_assert_no_nulo(comdat)) return;
  if (comdat->nombre) i_free(&comdat->nombre);
  if (comdat->indice) {
    for (std::uint32_t i = 0; i < comdat->num_indice; ++i)
      if (comdat->indice[i].copia) i_free(&comdat->indice[i].copia);
    i_free(&comdat->indice);
  }
  if (comdat->buffer) i_free(&comdat->buffer);
  if (comdat->shared_MCCom) cx_shared_destruye(&comdat->shared_MCCom);
  i_free(pcomdat);
}
