// A small parametric price database behind the FIEBDC-style interface of
// bdc_api.h: a concrete family with three parameters, the aggregate family
// its breakdown names, two simple concepts and two global parameters.
//
// A parametric family has a code ending in '$'; its derived code replaces
// the '$' by one option letter per parameter (a-z options 0-25, A-Z 26-51,
// 0-9 52-61). Concepts are read into handles (small positive integers);
// each handle keeps its options, whether it was calculated, its breakdown,
// its last error and the texts it handed out. Built with
// BDC_SOLO_OBLIGATORIAS the library exports only the required functions.
#include "bdc_api.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kMaxHandles = 4096;  // read concepts open at the same time

struct Parametro {
  const char* rotulo;
  std::vector<const char*> opciones;
};

struct Elemento {
  std::string codigo;  // code of the breakdown element (a derived code for a family)
  double rendimiento;  // yield per unit of the concept
  double factor;       // waste factor
  double precio;       // unit price of the element before the global factor
};

struct Concepto;
using Descompone = std::vector<Elemento> (*)(const std::vector<int>& opc);

// One concept of the database: a family (parameters) or a simple concept.
struct Concepto {
  const char* codigo;  // family code with '$', or the simple concept's code
  const char* unidad;
  const char* tipo;
  std::vector<Parametro> parametros;
  std::vector<std::vector<int>> prohibidas;  // combinations that are not allowed
  const char* texto_prohibida;               // the database's message for them
  double precio_simple;                      // price of a concept without breakdown
  Descompone descompone;                     // null for a concept without breakdown
};

const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

int letra_a_opcion(char c) {
  const char* p = std::strchr(kLetras, c);
  return (c != 0 && p) ? static_cast<int>(p - kLetras) : -1;
}

double redondea(double x) { return std::round(x * 100.0) / 100.0; }

// Concrete HA-<strength>/<consistency>/<aggregate>: cement, aggregate, water.
std::vector<Elemento> descompone_hormigon(const std::vector<int>& o) {
  static const char* aridos[] = {"ARID.1a", "ARID.1b"};
  static const double precio_arido[] = {14.20, 12.80};
  return {
      {"CEM.II", 0.275 + 0.025 * o[0] + 0.010 * o[1], 1.0, 98.50},
      {aridos[o[2]], 1.850 + 0.050 * o[2], 1.02, precio_arido[o[2]]},
      {"AGUA", 0.180 + 0.010 * o[1], 1.0, 1.35},
  };
}

const std::vector<Concepto>& base_de_datos() {
  static const std::vector<Concepto> db = {
      {"ABPH.1$", "m3", "Material",
       {{"Resistencia caracteristica",
         {"25 N/mm2", "30 N/mm2", "35 N/mm2", "40 N/mm2", "45 N/mm2"}},
        {"Consistencia", {"Plastica", "Blanda", "Fluida"}},
        {"Tamano maximo del arido", {"20 mm", "40 mm"}}},
       {{4, 2, 1}},
       "Combinacion no permitida: el hormigon HA-45 de consistencia fluida exige arido de 20 mm",
       0.0,
       descompone_hormigon},
      {"ARID.1$", "t", "Material", {{"Tamano maximo", {"20 mm", "40 mm"}}}, {}, nullptr, 0.0,
       nullptr},
      {"CEM.II", "t", "Material", {}, {}, nullptr, 98.50, nullptr},
      {"AGUA", "m3", "Material", {}, {}, nullptr, 1.35, nullptr},
  };
  return db;
}

// Global parameters: zone and term, each option a price factor.
struct GloParametro {
  const char* rotulo;
  std::vector<const char*> opciones;
  std::vector<double> factores;
};
const std::vector<GloParametro> kGlobales = {
    {"Zona geografica", {"Norte", "Centro", "Sur"}, {1.00, 0.96, 0.92}},
    {"Plazo de ejecucion", {"Normal", "Urgente"}, {1.00, 1.10}},
};
const char kGloProhibida[] = "Plazo urgente no disponible en la zona Sur";

struct Estado {
  const Concepto* c = nullptr;
  std::vector<int> opc;
  bool calculado = false;
  std::vector<Elemento> des;
  BdcLONG error = 0;
  std::optional<std::string> texto_error;
  std::string codigo, resumen, texto, pliego, prop;
  std::string lista;  // option bytes handed out by BdcValidos / BdcInValidos
};

struct Libreria {
  std::vector<std::optional<Estado>> handles = std::vector<std::optional<Estado>>(kMaxHandles);
  BdcLONG error_sin_concepto = 0;  // error of a call without a valid handle
  std::optional<std::string> texto_sin_concepto;
  std::vector<int> glo_opc = std::vector<int>(kGlobales.size(), 0);
  double glo_factor = 1.0;
  BdcLONG glo_error = 0;
  const char* glo_texto = nullptr;
};

Libreria& lib() {
  static Libreria l;
  return l;
}

void error_sin_concepto(BdcLONG bits, std::optional<std::string> texto = std::nullopt) {
  lib().error_sin_concepto = bits;
  lib().texto_sin_concepto = std::move(texto);
}

// The state behind a handle, with its error cleared for the new call; a
// null or unknown handle records 0x200 and gives null.
Estado* estado(BdcHANDLE h) {
  if (h < 1 || h > kMaxHandles || !lib().handles[h - 1]) {
    error_sin_concepto(BDC_ERR_HANDLE_NULO);
    return nullptr;
  }
  Estado* e = &*lib().handles[h - 1];
  e->error = 0;
  e->texto_error.reset();
  return e;
}

void falla(Estado* e, BdcLONG bits, std::optional<std::string> texto = std::nullopt) {
  e->error |= bits;
  if (texto) e->texto_error = std::move(texto);
}

BdcHANDLE abre(const Concepto* c, std::vector<int> opc) {
  auto& hs = lib().handles;
  for (int i = 0; i < kMaxHandles; ++i) {
    if (hs[i]) continue;
    Estado e;
    e.c = c;
    e.opc = std::move(opc);
    e.calculado = c->parametros.empty();  // a simple concept needs no options
    hs[i] = std::move(e);
    return i + 1;
  }
  error_sin_concepto(BDC_ERR_MENSAJE, std::string("Demasiados conceptos abiertos"));
  return 0;
}

const Concepto* busca(const char* codigo) {
  if (!codigo) return nullptr;
  for (const auto& c : base_de_datos())
    if (std::strcmp(c.codigo, codigo) == 0) return &c;
  return nullptr;
}

bool es_prohibida(const Concepto& c, const std::vector<int>& opc) {
  for (const auto& p : c.prohibidas)
    if (p == opc) return true;
  return false;
}

// Checks an options array against a concept; records the error on failure.
bool comprueba(Estado* e, const BdcLONG* opciones, std::vector<int>* out) {
  const auto& ps = e->c->parametros;
  std::vector<int> o(ps.size(), 0);
  if (!ps.empty() && !opciones) {
    falla(e, BDC_ERR_OPCION);
    return false;
  }
  for (size_t i = 0; i < ps.size(); ++i) {
    if (opciones[i] < 0 || opciones[i] >= static_cast<BdcLONG>(ps[i].opciones.size())) {
      falla(e, BDC_ERR_OPCION);
      return false;
    }
    o[i] = opciones[i];
  }
  if (es_prohibida(*e->c, o)) {
    falla(e, BDC_ERR_MENSAJE, std::string(e->c->texto_prohibida));
    return false;
  }
  *out = std::move(o);
  return true;
}

std::string codigo_derivado(const Estado& e) {
  std::string s = e.c->codigo;
  if (e.c->parametros.empty() || !e.calculado) return s;
  s.pop_back();  // the '$'
  for (int o : e.opc) s += kLetras[o];
  return s;
}

bool pide_calculado(Estado* e) {
  if (e->calculado) return true;
  falla(e, BDC_ERR_NO_CALCULADO);
  return false;
}

const char* const kConsistencias[] = {"P", "B", "F"};
const char* const kConsistenciasLargas[] = {"plastica", "blanda", "fluida"};
const int kResistencias[] = {25, 30, 35, 40, 45};
const int kAridos[] = {20, 40};

std::string resumen_de(const Estado& e) {
  const std::string cod = e.c->codigo;
  if (cod == "ABPH.1$") {
    if (!e.calculado) return "Hormigon para armar HA (familia parametrica)";
    char b[96];
    std::snprintf(b, sizeof b, "Hormigon HA-%d/%s/%d/IIa", kResistencias[e.opc[0]],
                  kConsistencias[e.opc[1]], kAridos[e.opc[2]]);
    return b;
  }
  if (cod == "ARID.1$") {
    if (!e.calculado) return "Arido de machaqueo (familia parametrica)";
    return std::string("Arido de machaqueo 4/") + (e.opc[0] == 0 ? "20" : "40") + " mm";
  }
  if (cod == "CEM.II") return "Cemento CEM II/A-L 42,5 R a granel";
  return "Agua";
}

std::string texto_de(const Estado& e) {
  const std::string cod = e.c->codigo;
  if (cod == "ABPH.1$" && e.calculado) {
    char b[400];
    std::snprintf(b, sizeof b,
                  "Hormigon para armar HA-%d/%s/%d/IIa, de resistencia caracteristica %d N/mm2, "
                  "consistencia %s y tamano maximo del arido %d mm, elaborado en central y "
                  "puesto en obra.",
                  kResistencias[e.opc[0]], kConsistencias[e.opc[1]], kAridos[e.opc[2]],
                  kResistencias[e.opc[0]], kConsistenciasLargas[e.opc[1]], kAridos[e.opc[2]]);
    return b;
  }
  return resumen_de(e) + ".";
}

void calcula(Estado* e, std::vector<int> opc) {
  e->opc = std::move(opc);
  e->calculado = true;
  e->des = e->c->descompone ? e->c->descompone(e->opc) : std::vector<Elemento>{};
}

double precio_de(const Estado& e) {
  double p = 0;
  if (e.c->descompone) {
    for (const auto& el : e.des) p += el.rendimiento * el.factor * el.precio;
  } else if (e.c->codigo == std::string("ARID.1$")) {
    p = e.opc[0] == 0 ? 14.20 : 12.80;
  } else {
    p = e.c->precio_simple;
  }
  return redondea(p * lib().glo_factor);
}

// All combinations of a concept's options, the last parameter varying fastest.
template <class F>
void recorre_combinaciones(const Concepto& c, F&& f) {
  const size_t m = c.parametros.size();
  if (m == 0) return;
  std::vector<int> o(m, 0);
  for (;;) {
    f(o);
    size_t i = m;
    while (i > 0) {
      --i;
      if (++o[i] < static_cast<int>(c.parametros[i].opciones.size())) break;
      o[i] = 0;
      if (i == 0) return;
    }
  }
}

BdcLONG lista_combinaciones(BdcHANDLE h, BdcLPCSTR* lista, bool validas) {
  Estado* e = estado(h);
  if (lista) *lista = nullptr;
  if (!e) return 0;
  e->lista.clear();
  BdcLONG n = 0;
  recorre_combinaciones(*e->c, [&](const std::vector<int>& o) {
    if (es_prohibida(*e->c, o) == validas) return;
    for (int v : o) e->lista.push_back(static_cast<char>(v));
    ++n;
  });
  if (lista && n > 0) *lista = e->lista.data();
  return n;
}

bool elemento(Estado* e, BdcLONG n) {
  if (!pide_calculado(e)) return false;
  if (n < 0 || n >= static_cast<BdcLONG>(e->des.size())) {
    falla(e, BDC_ERR_DESCOMPOSICION);
    return false;
  }
  return true;
}

struct Documento {
  BdcLONG tipo;
  const char* archivo;
  const char* descripcion;
};
const Documento kDocumentosHormigon[] = {
    {1, "ABPH1_ficha.pdf", "Ficha tecnica del hormigon"},
    {2, "ABPH1_foto.jpg", nullptr},
};

}  // namespace

BdcLONG BDC_CALL BdcCodificacion() { return 1252; }

BdcLONG BDC_CALL BdcTipoPliego() { return 1; }  // plain text

BdcLONG BDC_CALL BdcGloParNumero() { return static_cast<BdcLONG>(kGlobales.size()); }

BdcLONG BDC_CALL BdcGloOpcNumero(BdcLONG par) {
  lib().glo_error = 0;
  lib().glo_texto = nullptr;
  if (par < 0 || par >= static_cast<BdcLONG>(kGlobales.size())) {
    lib().glo_error = BDC_ERR_PARAMETRO;
    return 0;
  }
  return static_cast<BdcLONG>(kGlobales[par].opciones.size());
}

BdcLPCSTR BDC_CALL BdcGloParRotulo(BdcLONG par) {
  lib().glo_error = 0;
  lib().glo_texto = nullptr;
  if (par < 0 || par >= static_cast<BdcLONG>(kGlobales.size())) {
    lib().glo_error = BDC_ERR_PARAMETRO;
    return nullptr;
  }
  return kGlobales[par].rotulo;
}

BdcLPCSTR BDC_CALL BdcGloOpcRotulo(BdcLONG par, BdcLONG opc) {
  lib().glo_error = 0;
  lib().glo_texto = nullptr;
  if (par < 0 || par >= static_cast<BdcLONG>(kGlobales.size())) {
    lib().glo_error = BDC_ERR_PARAMETRO;
    return nullptr;
  }
  if (opc < 0 || opc >= static_cast<BdcLONG>(kGlobales[par].opciones.size())) {
    lib().glo_error = BDC_ERR_OPCION;
    return nullptr;
  }
  return kGlobales[par].opciones[opc];
}

BdcBOOL BDC_CALL BdcGloCalcula(const BdcLONG* opciones) {
  Libreria& l = lib();
  l.glo_error = 0;
  l.glo_texto = nullptr;
  if (!opciones) {
    l.glo_error = BDC_ERR_OPCION;
    return 0;
  }
  for (size_t i = 0; i < kGlobales.size(); ++i) {
    if (opciones[i] < 0 || opciones[i] >= static_cast<BdcLONG>(kGlobales[i].opciones.size())) {
      l.glo_error = BDC_ERR_OPCION;
      return 0;
    }
  }
  if (opciones[0] == 2 && opciones[1] == 1) {
    l.glo_error = BDC_ERR_MENSAJE;
    l.glo_texto = kGloProhibida;
    return 0;
  }
  double f = 1.0;
  for (size_t i = 0; i < kGlobales.size(); ++i) {
    l.glo_opc[i] = opciones[i];
    f *= kGlobales[i].factores[opciones[i]];
  }
  l.glo_factor = f;
  return 1;
}

BdcLONG BDC_CALL BdcGloError(BdcLPCSTR* err) {
  if (err) *err = lib().glo_texto;
  return lib().glo_error;
}

BdcHANDLE BDC_CALL BdcLee(BdcLPCSTR codigo) {
  error_sin_concepto(0);
  const Concepto* c = busca(codigo);
  if (!c) {
    error_sin_concepto(BDC_ERR_NO_LEIDO,
                       std::string("Concepto inexistente en la base de datos: ") +
                           (codigo ? codigo : "(nulo)"));
    return 0;
  }
  return abre(c, std::vector<int>(c->parametros.size(), 0));
}

BdcHANDLE BDC_CALL BdcDecodifica(BdcLPCSTR codigo, BdcLONG* opciones) {
  error_sin_concepto(0);
  if (!codigo) {
    error_sin_concepto(BDC_ERR_NO_LEIDO);
    return 0;
  }
  const std::string cod = codigo;
  for (const auto& c : base_de_datos()) {
    const std::string fam = c.codigo;
    if (c.parametros.empty()) {
      if (cod == fam) return abre(&c, {});
      continue;
    }
    const std::string raiz = fam.substr(0, fam.size() - 1);
    if (cod.size() != raiz.size() + c.parametros.size() || cod.compare(0, raiz.size(), raiz) != 0)
      continue;
    std::vector<int> o;
    for (size_t i = 0; i < c.parametros.size(); ++i) {
      int v = letra_a_opcion(cod[raiz.size() + i]);
      if (v < 0 || v >= static_cast<int>(c.parametros[i].opciones.size())) {
        error_sin_concepto(BDC_ERR_OPCION);
        return 0;
      }
      o.push_back(v);
    }
    if (opciones)
      for (size_t i = 0; i < o.size(); ++i) opciones[i] = o[i];
    return abre(&c, o);
  }
  error_sin_concepto(BDC_ERR_NO_LEIDO,
                     "Concepto inexistente en la base de datos: " + cod);
  return 0;
}

BdcLONG BDC_CALL BdcParNumero(BdcHANDLE h) {
  Estado* e = estado(h);
  return e ? static_cast<BdcLONG>(e->c->parametros.size()) : 0;
}

BdcLONG BDC_CALL BdcOpcNumero(BdcHANDLE h, BdcLONG par) {
  Estado* e = estado(h);
  if (!e) return 0;
  if (par < 0 || par >= static_cast<BdcLONG>(e->c->parametros.size())) {
    falla(e, BDC_ERR_PARAMETRO);
    return 0;
  }
  return static_cast<BdcLONG>(e->c->parametros[par].opciones.size());
}

BdcLPCSTR BDC_CALL BdcParRotulo(BdcHANDLE h, BdcLONG par) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  if (par < 0 || par >= static_cast<BdcLONG>(e->c->parametros.size())) {
    falla(e, BDC_ERR_PARAMETRO);
    return nullptr;
  }
  return e->c->parametros[par].rotulo;
}

BdcLPCSTR BDC_CALL BdcOpcRotulo(BdcHANDLE h, BdcLONG par, BdcLONG opc) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  if (par < 0 || par >= static_cast<BdcLONG>(e->c->parametros.size())) {
    falla(e, BDC_ERR_PARAMETRO);
    return nullptr;
  }
  const auto& ops = e->c->parametros[par].opciones;
  if (opc < 0 || opc >= static_cast<BdcLONG>(ops.size())) {
    falla(e, BDC_ERR_OPCION);
    return nullptr;
  }
  return ops[opc];
}

BdcBOOL BDC_CALL BdcValida(BdcHANDLE h, const BdcLONG* opciones) {
  Estado* e = estado(h);
  std::vector<int> o;
  return e && comprueba(e, opciones, &o) ? 1 : 0;
}

BdcBOOL BDC_CALL BdcCalcula(BdcHANDLE h, const BdcLONG* opciones) {
  Estado* e = estado(h);
  if (!e) return 0;
  std::vector<int> o;
  if (!comprueba(e, opciones, &o)) {
    e->calculado = e->c->parametros.empty();
    e->des.clear();
    return 0;
  }
  calcula(e, std::move(o));
  return 1;
}

BdcLONG BDC_CALL BdcValidos(BdcHANDLE h, BdcLPCSTR* lista) {
  return lista_combinaciones(h, lista, true);
}

BdcBOOL BDC_CALL BdcCierra(BdcHANDLE h) {
  if (!estado(h)) return 0;
  lib().handles[h - 1].reset();
  return 1;
}

BdcLONG BDC_CALL BdcDesNumero(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e || !pide_calculado(e)) return 0;
  return static_cast<BdcLONG>(e->des.size());
}

BdcLPCSTR BDC_CALL BdcDesCodigo(BdcHANDLE h, BdcLONG n) {
  Estado* e = estado(h);
  if (!e || !elemento(e, n)) return nullptr;
  return e->des[n].codigo.c_str();
}

BdcBOOL BDC_CALL BdcRendimiento(BdcHANDLE h, BdcLONG n, double* ren) {
  Estado* e = estado(h);
  if (ren) *ren = 0.0;
  if (!e || !elemento(e, n)) return 0;
  if (ren) *ren = e->des[n].rendimiento;
  return 1;
}

BdcBOOL BDC_CALL BdcPrecio(BdcHANDLE h, double* precio) {
  Estado* e = estado(h);
  if (precio) *precio = 0.0;
  if (!e || !pide_calculado(e)) return 0;
  if (precio) *precio = precio_de(*e);
  return 1;
}

BdcLPCSTR BDC_CALL BdcCodigo(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  e->codigo = codigo_derivado(*e);
  return e->codigo.c_str();
}

BdcLPCSTR BDC_CALL BdcUnidad(BdcHANDLE h) {
  Estado* e = estado(h);
  return e ? e->c->unidad : nullptr;
}

BdcLPCSTR BDC_CALL BdcResumen(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  e->resumen = resumen_de(*e);
  return e->resumen.c_str();
}

BdcLPCSTR BDC_CALL BdcTexto(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  e->texto = texto_de(*e);
  return e->texto.c_str();
}

// Specification text: section 0 materials, 1 execution, 2 measurement.
// Format 1 (plain text) only; the scope and language are optional filters
// ("es" or none).
BdcLPCSTR BDC_CALL BdcPliego(BdcHANDLE h, BdcLONG formato, BdcLONG seccion, BdcLPCSTR ambito,
                             BdcLPCSTR idioma) {
  static const char* secciones[] = {
      "Condiciones de los materiales: ",
      "Condiciones de ejecucion: vertido, compactacion y curado segun la instruccion vigente. ",
      "Medicion y abono: por metro cubico realmente vertido. ",
  };
  Estado* e = estado(h);
  if (!e) return nullptr;
  if (formato != 1 || seccion < 0 || seccion > 2 || (idioma && *idioma && std::strcmp(idioma, "es"))) {
    falla(e, BDC_ERR_MENSAJE, std::string("Seccion de pliego no disponible"));
    return nullptr;
  }
  e->pliego = std::string(secciones[seccion]) + resumen_de(*e) + ".";
  if (ambito && *ambito) e->pliego += std::string(" Ambito: ") + ambito + ".";
  return e->pliego.c_str();
}

BdcLPCSTR BDC_CALL BdcComentario(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  return e->c->descompone ? "Dosificacion orientativa para 1 m3" : "";
}

BdcLPCSTR BDC_CALL BdcClaves(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e) return nullptr;
  return e->c->descompone ? "hormigon;estructural;HA" : "material";
}

BdcLONG BDC_CALL BdcError(BdcHANDLE h, BdcLPCSTR* err) {
  Libreria& l = lib();
  if (h >= 1 && h <= kMaxHandles && l.handles[h - 1]) {
    const Estado& e = *l.handles[h - 1];
    if (err) *err = e.texto_error ? e.texto_error->c_str() : nullptr;
    return e.error;
  }
  if (h != 0) error_sin_concepto(BDC_ERR_HANDLE_NULO);
  if (err) *err = l.texto_sin_concepto ? l.texto_sin_concepto->c_str() : nullptr;
  return l.error_sin_concepto;
}

#if !defined(BDC_SOLO_OBLIGATORIAS)

#if defined(BDC_INVALIDOS_MINUSCULA)
BdcLONG BDC_CALL BdcInvalidos(BdcHANDLE h, BdcLPCSTR* lista) {
#else
BdcLONG BDC_CALL BdcInValidos(BdcHANDLE h, BdcLPCSTR* lista) {
#endif
  return lista_combinaciones(h, lista, false);
}

BdcLPCSTR BDC_CALL BdcTipo(BdcHANDLE h) {
  Estado* e = estado(h);
  return e ? e->c->tipo : nullptr;
}

BdcBOOL BDC_CALL BdcFactor(BdcHANDLE h, BdcLONG n, double* factor) {
  Estado* e = estado(h);
  if (factor) *factor = 1.0;
  if (!e || !elemento(e, n)) return 0;
  if (factor) *factor = e->des[n].factor;
  return 1;
}

BdcLONG BDC_CALL BdcDocNumero(BdcHANDLE h) {
  Estado* e = estado(h);
  if (!e) return 0;
  return e->c->descompone ? 2 : 0;
}

BdcBOOL BDC_CALL BdcDocCodigo(BdcHANDLE h, BdcLONG n, BdcLONG* tipo, BdcLPCSTR* archivo,
                              BdcLPCSTR* descripcion) {
  Estado* e = estado(h);
  if (tipo) *tipo = 0;
  if (archivo) *archivo = nullptr;
  if (descripcion) *descripcion = nullptr;
  if (!e) return 0;
  if (!e->c->descompone || n < 0 || n > 1) {
    falla(e, BDC_ERR_DOCUMENTO);
    return 0;
  }
  const Documento& d = kDocumentosHormigon[n];
  if (tipo) *tipo = d.tipo;
  if (archivo) *archivo = d.archivo;
  if (descripcion) *descripcion = d.descripcion;
  return 1;
}

// Group 0 holds the technical properties of a calculated concrete.
BdcLONG BDC_CALL BdcNumProp(BdcHANDLE h, BdcLONG grupo) {
  Estado* e = estado(h);
  if (!e || grupo != 0 || !e->c->descompone || !e->calculado) return 0;
  return 2;
}

BdcLPCSTR BDC_CALL BdcPropValString(BdcHANDLE h, BdcLONG grupo, BdcLONG n) {
  Estado* e = estado(h);
  if (!e || grupo != 0 || !e->c->descompone || !e->calculado || n < 0 || n > 1) return nullptr;
  e->prop = n == 0 ? "Densidad=2400 kg/m3"
                   : "Resistencia=" + std::to_string(kResistencias[e->opc[0]]) + " N/mm2";
  return e->prop.c_str();
}

BdcLONG BDC_CALL BdcNumComponentes(BdcHANDLE h) { return BdcDesNumero(h); }

BdcLPCSTR BDC_CALL BdcCodigoComponente(BdcHANDLE h, BdcLONG n) { return BdcDesCodigo(h, n); }

BdcLONG BDC_CALL BdcNumPropComponente(BdcHANDLE h, BdcLONG n) {
  Estado* e = estado(h);
  return e && elemento(e, n) ? 1 : 0;
}

BdcLPCSTR BDC_CALL BdcComponentePropValString(BdcHANDLE h, BdcLONG n, BdcLONG p) {
  Estado* e = estado(h);
  if (!e || !elemento(e, n) || p != 0) return nullptr;
  return "Residuo=0 kg";
}

#endif
