// The parametric service's command table. Every handler reads its inputs by
// position, calls one library function and writes the results under fixed
// value names.
#include "apicomx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "com32x64/cx_mem.h"

namespace {

using cx_resultado::ERROR;
using cx_resultado::OK;

// The most options the bridge allocates for a library call (command 213's
// output buffer holds 4 bytes per option).
constexpr std::int32_t kMaxOpciones = 65536;

// One command in progress: its context, record and output container.
struct orden_t {
  contexto_servicio_t* contexto;
  apibdc_t* apibdc;
  comdat_EntSal* es;
  std::uint32_t id_comando;
  cx_comdat_t* salida = nullptr;

  // The input container; reported and null when the command arrived
  // without one.
  cx_comdat_t* entrada() {
    cx_comdat_t* comdat = es->comdat_entrada;
    cx_assert_no_nulo(comdat);
    return comdat;
  }
  std::int32_t L(std::uint32_t p) { return cx_comdat_lee_long(es->comdat_entrada, p); }
  const char* T(std::uint32_t p) { return cx_comdat_lee_cadena(es->comdat_entrada, p); }

  // The output container, made on first use and kept in the record.
  cx_comdat_t* sal() {
    if (!salida) {
      salida = cx_comdat_crea_para_grabar(contexto->nombre_servicio);
      es->opc_comdat_salida = salida;
    }
    return salida;
  }
  void long_(const char* nombre, std::int32_t v) { cx_comdat_graba_long(sal(), nombre, v); }
  void double_(const char* nombre, double v) { cx_comdat_graba_double(sal(), nombre, v); }
  void cadena(const char* nombre, const char* t) { cx_comdat_graba_cadena(sal(), nombre, t); }
  void buffer(const char* nombre, const void* b, std::uint32_t n) {
    cx_comdat_graba_buffer(sal(), nombre, b, n);
  }

  std::int32_t termina(std::uint32_t n) {
    return apicomx_termina(contexto, es, n ? sal() : nullptr, id_comando, n);
  }
};

// The integers of buffer input `p`, copied into an aligned array of at
// least `minimo` entries (zero-padded), so that the library never reads past
// what the client sent. `num_valores` is the number the client sent.
std::vector<std::int32_t> enteros(orden_t& o, std::uint32_t p, std::size_t minimo,
                                  std::uint32_t* num_valores) {
  std::uint32_t tam = 0;
  const std::uint8_t* b = cx_comdat_lee_buffer(o.es->comdat_entrada, p, &tam);
  *num_valores = tam / 4;
  std::vector<std::int32_t> v(std::max<std::size_t>(*num_valores, minimo) + 1, 0);
  if (b) std::memcpy(v.data(), b, std::size_t(*num_valores) * 4);
  return v;
}

// 211 and 234: the error code and, when it is not 0, its text.
std::int32_t con_error(orden_t& o, std::int32_t codigo, const char* texto) {
  o.long_("codigoError", codigo);
  if (codigo == 0) return o.termina(1);
  o.cadena("err", texto ? texto : "**Error***");
  return o.termina(2);
}

// 220 and 221: the number of combinations and the library's option bytes.
// The list function is asked only for a concept with parameters; a library
// without BdcInvalidos is reported then.
std::int32_t combinaciones(orden_t& o, bool invalidos) {
  apibdc_t* apibdc = o.apibdc;
  const std::int32_t h = o.L(0);
  const std::int32_t m = apibdc->BdcParNumero(h);
  std::int32_t nc = 0;
  const char* lista = nullptr;
  if (m >= 1) {
    if (invalidos) {
      if (!cx_assert_no_nulo(apibdc->BdcInvalidos)) return ERROR;
      nc = apibdc->BdcInvalidos(h, &lista);
    } else {
      nc = apibdc->BdcValidos(h, &lista);
    }
  }
  o.long_(invalidos ? "numCombsInvalidas" : "numCombsValidas", nc);
  if (nc < 1) return o.termina(1);
  o.long_("numParametros", m);
  // One byte per option of each combination.
  const std::uint64_t tam = std::uint64_t(nc) * std::uint64_t(m);
  o.buffer(invalidos ? "listaOpcionesInvalidas" : "listaOpcionesValidas", lista,
           lista ? static_cast<std::uint32_t>(tam) : 0);
  return o.termina(3);
}

std::int32_t ejecuta(orden_t& o) {
  apibdc_t* apibdc = o.apibdc;
  const std::uint32_t cmd = o.id_comando;
  // Commands without inputs.
  switch (cmd) {
    case 101:
      o.long_("isdef_BdcInvalidos", apibdc->BdcInvalidos != nullptr);
      o.long_("isdef_BdcTipo", apibdc->BdcTipo != nullptr);
      o.long_("isdef_BdcFactor", apibdc->BdcFactor != nullptr);
      o.long_("isdef_BdcDoc", apibdc->BdcDocNumero && apibdc->BdcDocCodigo);
      o.long_("isdef_BdcProp", apibdc->BdcNumProp && apibdc->BdcPropValString);
      o.long_("isdef_BdcComponente", apibdc->BdcNumComponentes && apibdc->BdcCodigoComponente &&
                                         apibdc->BdcNumPropComponente &&
                                         apibdc->BdcComponentePropValString);
      return o.termina(6);
    case 204:
      o.long_("result_long", apibdc->BdcCodificacion());
      return o.termina(1);
    case 205:
      o.long_("result_long", apibdc->BdcTipoPliego());
      return o.termina(1);
    case 206:
      o.long_("result_long", apibdc->BdcGloParNumero());
      return o.termina(1);
    case 211: {
      const char* texto = nullptr;
      const std::int32_t codigo = apibdc->BdcGloError(&texto);
      return con_error(o, codigo, texto);
    }
    default:
      break;
  }
  // Every other command reads its inputs from the container.
  if (!o.entrada()) return ERROR;
  switch (cmd) {
    case 207:
      o.long_("result_long", apibdc->BdcGloOpcNumero(o.L(0)));
      return o.termina(1);
    case 208:
      o.cadena("rotulo", apibdc->BdcGloParRotulo(o.L(0)));
      return o.termina(1);
    case 209:
      o.cadena("rotulo", apibdc->BdcGloOpcRotulo(o.L(0), o.L(1)));
      return o.termina(1);
    case 210: {
      const std::int32_t num_opciones = apibdc->BdcGloParNumero();
      std::uint32_t n = 0;
      std::vector<std::int32_t> opc = enteros(o, 0, 0, &n);
      const std::int64_t num_valores = n;
      if (!cx_assert(num_valores == num_opciones)) return ERROR;
      o.long_("resultado", apibdc->BdcGloCalcula(opc.data()));
      return o.termina(1);
    }
    case 212:
      o.long_("hConc", apibdc->BdcLee(o.T(0)));
      return o.termina(1);
    case 213: {
      const char* codigo = o.T(0);
      const std::int32_t tam = o.L(1);
      if (!cx_assert(tam > 0)) return ERROR;
      if (!cx_assert(tam <= kMaxOpciones)) return ERROR;
      // A derived code spells one letter per parameter, so the library never
      // fills more options than the code has characters.
      const std::size_t largo = codigo ? std::strlen(codigo) : 0;
      std::vector<std::int32_t> opciones(std::max<std::size_t>(std::size_t(tam), largo) + 1, 0);
      o.long_("hConc", apibdc->BdcDecodifica(codigo, opciones.data()));
      o.buffer("opcl", opciones.data(), static_cast<std::uint32_t>(tam) * 4);
      return o.termina(2);
    }
    case 214:
      o.long_("numParametros", apibdc->BdcParNumero(o.L(0)));
      return o.termina(1);
    case 215:
      o.long_("opc_num", apibdc->BdcOpcNumero(o.L(0), o.L(1)));
      return o.termina(1);
    case 216:
      o.cadena("rotulo", apibdc->BdcParRotulo(o.L(0), o.L(1)));
      return o.termina(1);
    case 217:
      o.cadena("rotulo_opcion", apibdc->BdcOpcRotulo(o.L(0), o.L(1), o.L(2)));
      return o.termina(1);
    case 218:
    case 219: {
      const std::int32_t h = o.L(0);
      const std::int32_t m = apibdc->BdcParNumero(h);
      std::uint32_t n = 0;
      // Padded to the concept's parameters (within reason: a library that
      // claims more than kMaxOpciones gets what the client sent).
      const std::size_t minimo = m > 0 && m <= kMaxOpciones ? std::size_t(m) : 0;
      std::vector<std::int32_t> opc = enteros(o, 1, minimo, &n);
      if (cmd == 219) {
        o.long_("resultado", apibdc->BdcCalcula(h, opc.data()));
        return o.termina(1);
      }
      o.long_("resultado", apibdc->BdcValida(h, opc.data()));
      o.long_("resultado", static_cast<std::int32_t>(n));
      return o.termina(2);
    }
    case 220:
      return combinaciones(o, false);
    case 221:
      return combinaciones(o, true);
    case 222:
      o.long_("resultado", apibdc->BdcCierra(o.L(0)));
      return o.termina(1);
    case 223:
      o.long_("numConceptos", apibdc->BdcDesNumero(o.L(0)));
      return o.termina(1);
    case 224: {
      const char* codigo = apibdc->BdcDesCodigo(o.L(0), o.L(1));
      if (!codigo) return o.termina(0);
      o.cadena("codigoElem", codigo);
      return o.termina(1);
    }
    case 225: {
      double ren = 0.0;
      o.long_("resultado", apibdc->BdcRendimiento(o.L(0), o.L(1), &ren));
      o.double_("ren", ren);
      return o.termina(2);
    }
    case 226: {
      double precio = 0.0;
      o.long_("resultado", apibdc->BdcPrecio(o.L(0), &precio));
      o.double_("precio", precio);
      return o.termina(2);
    }
    case 227:
      o.cadena("codigo", apibdc->BdcCodigo(o.L(0)));
      return o.termina(1);
    case 228:
      o.cadena("unidad", apibdc->BdcUnidad(o.L(0)));
      return o.termina(1);
    case 229:
      o.cadena("resumen", apibdc->BdcResumen(o.L(0)));
      return o.termina(1);
    case 230:
      o.cadena("texto", apibdc->BdcTexto(o.L(0)));
      return o.termina(1);
    case 231:
      o.cadena("texto_pliego", apibdc->BdcPliego(o.L(0), o.L(1), o.L(2), o.T(3), o.T(4)));
      return o.termina(1);
    case 232:
      o.cadena("comentario", apibdc->BdcComentario(o.L(0)));
      return o.termina(1);
    case 233:
      o.cadena("claves", apibdc->BdcClaves(o.L(0)));
      return o.termina(1);
    case 234: {
      const char* texto = nullptr;
      const std::int32_t codigo = apibdc->BdcError(o.L(0), &texto);
      return con_error(o, codigo, texto);
    }
    case 235:
      if (!cx_assert_no_nulo(apibdc->BdcTipo)) return ERROR;
      o.cadena("tipoConcepto", apibdc->BdcTipo(o.L(0)));
      return o.termina(1);
    case 236: {
      std::int32_t resultado = 0;
      double factor = 1.0;
      if (apibdc->BdcFactor) resultado = apibdc->BdcFactor(o.L(0), o.L(1), &factor);
      o.long_("resultado", resultado);
      o.double_("factor", factor);
      return o.termina(2);
    }
    case 237:
      if (!cx_assert_no_nulo(apibdc->BdcDocNumero)) return ERROR;
      o.long_("numDocs", apibdc->BdcDocNumero(o.L(0)));
      return o.termina(1);
    case 238: {
      if (!cx_assert_no_nulo(apibdc->BdcDocCodigo)) return ERROR;
      std::int32_t tipo = 0;
      const char* archivo = nullptr;
      const char* descripcion = nullptr;
      const std::int32_t resultado =
          apibdc->BdcDocCodigo(o.L(0), o.L(1), &tipo, &archivo, &descripcion);
      o.long_("resultado", resultado);
      o.long_("tipo", tipo);
      o.cadena("archivo", archivo);
      o.cadena("descripcion", descripcion ? descripcion : "");
      return o.termina(4);
    }
    case 239:
      if (!cx_assert_no_nulo(apibdc->BdcNumProp)) return ERROR;
      o.long_("resultado", apibdc->BdcNumProp(o.L(0), o.L(1)));
      return o.termina(1);
    default:
      return ERROR;
  }
}

}  // namespace

contexto_servicio_t* apicomx_crea_contexto(plat::WindowHandle hwnd, apibdc_t* apibdc,
                                           const char* nombre_servicio) {
  auto* contexto = static_cast<contexto_servicio_t*>(i_malloc(sizeof(contexto_servicio_t)));
  if (!contexto) return nullptr;
  contexto->hwnd = hwnd;
  contexto->apibdc = apibdc;
  contexto->nombre_servicio = cx_mem_copia_cadena(nombre_servicio);
  return contexto;
}

void apicomx_destruye_contexto(contexto_servicio_t** contexto) {
  if (!contexto || !*contexto) return;
  if ((*contexto)->nombre_servicio) i_free(&(*contexto)->nombre_servicio);
  i_free(contexto);
}

std::int32_t apicomx_termina(contexto_servicio_t* contexto, comdat_EntSal* comdat_EntSal,
                             cx_comdat_t* comdat, std::uint32_t id_comando,
                             std::uint32_t num_datos_salida) {
  cx_assert(comdat_EntSal->opc_comdat_salida == comdat);
  std::uint32_t id_bloque_salida = 0;
  if (num_datos_salida >= 1) {
    if (comdat) {
      const std::uint32_t num_valores_salida = cx_comdat_num_valores(comdat);
      cx_assert(num_valores_salida == num_datos_salida);
      id_bloque_salida = cx_reg_publica_salida(comdat);
    }
  } else {
    cx_assert(comdat == NULL);
  }
  const char* nombre_servicio = contexto ? contexto->nombre_servicio : nullptr;
  if (!cx_assert_no_nulo(nombre_servicio)) return ERROR;
  return cx_reg_set_salida_comando(nombre_servicio, id_comando, id_bloque_salida) ? OK : ERROR;
}

std::int32_t apicomx_ejecuta(const char* nombre_servicio, std::uint32_t id_comando,
                             comdat_EntSal* comdat_EntSal, void* datos_usuario) {
  auto* contexto = static_cast<contexto_servicio_t*>(datos_usuario);
  if (id_comando == 100) {
    plat::post_quit_message(0);
    return OK;
  }
  if (id_comando != 101 && (id_comando < 204 || id_comando > 239)) return ERROR;
  if (!contexto || !contexto->apibdc || !comdat_EntSal) return ERROR;
  orden_t o{contexto, contexto->apibdc, comdat_EntSal, id_comando};
  return ejecuta(o);
}
