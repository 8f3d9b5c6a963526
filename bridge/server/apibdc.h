// The binding of a FIEBDC-style parametric library: its module handle and
// one entry point per Bdc function, null when the library lacks it.
#pragma once

#include <cstdint>

#include "platform/dynlib.h"

// The library's calling convention: the callee removes the arguments.
#if defined(__i386__)
#define APIBDC_CALL __attribute__((stdcall))
#else
#define APIBDC_CALL
#endif

// X(name, result, parameters) for every function the binding must find.
#define APIBDC_OBLIGATORIAS(X)                                                          \
  X(BdcCodificacion, std::int32_t, ())                                                  \
  X(BdcTipoPliego, std::int32_t, ())                                                    \
  X(BdcGloParNumero, std::int32_t, ())                                                  \
  X(BdcGloOpcNumero, std::int32_t, (std::int32_t))                                      \
  X(BdcGloParRotulo, const char*, (std::int32_t))                                       \
  X(BdcGloOpcRotulo, const char*, (std::int32_t, std::int32_t))                         \
  X(BdcGloCalcula, std::int32_t, (const std::int32_t*))                                 \
  X(BdcGloError, std::int32_t, (const char**))                                          \
  X(BdcLee, std::int32_t, (const char*))                                                \
  X(BdcDecodifica, std::int32_t, (const char*, std::int32_t*))                          \
  X(BdcParNumero, std::int32_t, (std::int32_t))                                         \
  X(BdcOpcNumero, std::int32_t, (std::int32_t, std::int32_t))                           \
  X(BdcParRotulo, const char*, (std::int32_t, std::int32_t))                            \
  X(BdcOpcRotulo, const char*, (std::int32_t, std::int32_t, std::int32_t))              \
  X(BdcValida, std::int32_t, (std::int32_t, const std::int32_t*))                       \
  X(BdcCalcula, std::int32_t, (std::int32_t, const std::int32_t*))                      \
  X(BdcValidos, std::int32_t, (std::int32_t, const char**))                             \
  X(BdcCierra, std::int32_t, (std::int32_t))                                            \
  X(BdcDesNumero, std::int32_t, (std::int32_t))                                         \
  X(BdcDesCodigo, const char*, (std::int32_t, std::int32_t))                            \
  X(BdcRendimiento, std::int32_t, (std::int32_t, std::int32_t, double*))                \
  X(BdcPrecio, std::int32_t, (std::int32_t, double*))                                   \
  X(BdcCodigo, const char*, (std::int32_t))                                             \
  X(BdcUnidad, const char*, (std::int32_t))                                             \
  X(BdcResumen, const char*, (std::int32_t))                                            \
  X(BdcTexto, const char*, (std::int32_t))                                              \
  X(BdcPliego, const char*,                                                             \
    (std::int32_t, std::int32_t, std::int32_t, const char*, const char*))               \
  X(BdcComentario, const char*, (std::int32_t))                                         \
  X(BdcClaves, const char*, (std::int32_t))                                             \
  X(BdcError, std::int32_t, (std::int32_t, const char**))

// The optional functions other than BdcInvalidos, which is looked up under
// two spellings.
#define APIBDC_OPCIONALES(X)                                                            \
  X(BdcTipo, const char*, (std::int32_t))                                               \
  X(BdcFactor, std::int32_t, (std::int32_t, std::int32_t, double*))                     \
  X(BdcDocNumero, std::int32_t, (std::int32_t))                                         \
  X(BdcDocCodigo, std::int32_t,                                                         \
    (std::int32_t, std::int32_t, std::int32_t*, const char**, const char**))            \
  X(BdcNumProp, std::int32_t, (std::int32_t, std::int32_t))                             \
  X(BdcPropValString, const char*, (std::int32_t, std::int32_t, std::int32_t))          \
  X(BdcNumComponentes, std::int32_t, (std::int32_t))                                    \
  X(BdcCodigoComponente, const char*, (std::int32_t, std::int32_t))                     \
  X(BdcNumPropComponente, std::int32_t, (std::int32_t, std::int32_t))                   \
  X(BdcComponentePropValString, const char*, (std::int32_t, std::int32_t, std::int32_t))

struct apibdc_t {
  plat::LibraryHandle hDll;
#define APIBDC_CAMPO(nombre, resultado, parametros) resultado(APIBDC_CALL* nombre) parametros;
  APIBDC_OBLIGATORIAS(APIBDC_CAMPO)
  APIBDC_OPCIONALES(APIBDC_CAMPO)
  APIBDC_CAMPO(BdcInvalidos, std::int32_t, (std::int32_t, const char**))
#undef APIBDC_CAMPO
};

// Looks every function up in the loaded library `hDll`; null (and nothing
// kept) when a required one is missing. The binding does not own the module
// until it is returned.
apibdc_t* apibdc_crea(plat::LibraryHandle hDll);

// Frees the library and the binding and sets *apibdc to null.
void apibdc_descarga(apibdc_t** apibdc);
