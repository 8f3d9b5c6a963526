// The FIEBDC-style parametric interface as our stand-in library exports it.
//
// Every function uses the platform's standard calling convention (the callee
// removes the arguments on i386) and deals only in 32-bit values: results,
// concept handles and option numbers are 32-bit integers, texts are
// zero-terminated 8-bit strings owned by the library, valid until the next
// call on the same concept (or, for the global functions, the next global
// call).
#pragma once

#include <cstdint>

#if defined(__i386__)
#define BDC_CALL __attribute__((stdcall))
#else
#define BDC_CALL
#endif
#define BDC_EXPORT extern "C" __attribute__((visibility("default")))

using BdcLONG = std::int32_t;   // LONG
using BdcBOOL = std::int32_t;   // BOOL: 1 true, 0 false
using BdcHANDLE = std::int32_t; // handle of a read concept, 0 = none
using BdcLPCSTR = const char*;  // text owned by the library, or null

// Error bits of BdcError and BdcGloError.
enum : BdcLONG {
  BDC_ERR_MENSAJE = 0x1,         // a message of the database, with its text
  BDC_ERR_PARAMETRO = 0x2,       // parameter number out of range
  BDC_ERR_OPCION = 0x4,          // option number out of range
  BDC_ERR_NO_LEIDO = 0x10,       // concept not found in the database
  BDC_ERR_NO_CALCULADO = 0x20,   // the concept has not been calculated
  BDC_ERR_DESCOMPOSICION = 0x40, // breakdown element out of range
  BDC_ERR_DOCUMENTO = 0x80,      // document number out of range
  BDC_ERR_HANDLE_NULO = 0x200,   // null or unknown concept handle
};

BDC_EXPORT BdcLONG BDC_CALL BdcCodificacion();
BDC_EXPORT BdcLONG BDC_CALL BdcTipoPliego();
BDC_EXPORT BdcLONG BDC_CALL BdcGloParNumero();
BDC_EXPORT BdcLONG BDC_CALL BdcGloOpcNumero(BdcLONG par);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcGloParRotulo(BdcLONG par);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcGloOpcRotulo(BdcLONG par, BdcLONG opc);
BDC_EXPORT BdcBOOL BDC_CALL BdcGloCalcula(const BdcLONG* opciones);
BDC_EXPORT BdcLONG BDC_CALL BdcGloError(BdcLPCSTR* err);
BDC_EXPORT BdcHANDLE BDC_CALL BdcLee(BdcLPCSTR codigo);
BDC_EXPORT BdcHANDLE BDC_CALL BdcDecodifica(BdcLPCSTR codigo, BdcLONG* opciones);
BDC_EXPORT BdcLONG BDC_CALL BdcParNumero(BdcHANDLE h);
BDC_EXPORT BdcLONG BDC_CALL BdcOpcNumero(BdcHANDLE h, BdcLONG par);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcParRotulo(BdcHANDLE h, BdcLONG par);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcOpcRotulo(BdcHANDLE h, BdcLONG par, BdcLONG opc);
BDC_EXPORT BdcBOOL BDC_CALL BdcValida(BdcHANDLE h, const BdcLONG* opciones);
BDC_EXPORT BdcBOOL BDC_CALL BdcCalcula(BdcHANDLE h, const BdcLONG* opciones);
BDC_EXPORT BdcLONG BDC_CALL BdcValidos(BdcHANDLE h, BdcLPCSTR* lista);
BDC_EXPORT BdcBOOL BDC_CALL BdcCierra(BdcHANDLE h);
BDC_EXPORT BdcLONG BDC_CALL BdcDesNumero(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcDesCodigo(BdcHANDLE h, BdcLONG n);
BDC_EXPORT BdcBOOL BDC_CALL BdcRendimiento(BdcHANDLE h, BdcLONG n, double* ren);
BDC_EXPORT BdcBOOL BDC_CALL BdcPrecio(BdcHANDLE h, double* precio);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcCodigo(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcUnidad(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcResumen(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcTexto(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcPliego(BdcHANDLE h, BdcLONG formato, BdcLONG seccion,
                                        BdcLPCSTR ambito, BdcLPCSTR idioma);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcComentario(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcClaves(BdcHANDLE h);
BDC_EXPORT BdcLONG BDC_CALL BdcError(BdcHANDLE h, BdcLPCSTR* err);

// Optional functions (absent from the build that exports only the required
// ones).
// Exported as "BdcInValidos" (the spelling most libraries use) or, with
// BDC_INVALIDOS_MINUSCULA, as "BdcInvalidos".
#if defined(BDC_INVALIDOS_MINUSCULA)
BDC_EXPORT BdcLONG BDC_CALL BdcInvalidos(BdcHANDLE h, BdcLPCSTR* lista);
#else
BDC_EXPORT BdcLONG BDC_CALL BdcInValidos(BdcHANDLE h, BdcLPCSTR* lista);
#endif
BDC_EXPORT BdcLPCSTR BDC_CALL BdcTipo(BdcHANDLE h);
BDC_EXPORT BdcBOOL BDC_CALL BdcFactor(BdcHANDLE h, BdcLONG n, double* factor);
BDC_EXPORT BdcLONG BDC_CALL BdcDocNumero(BdcHANDLE h);
BDC_EXPORT BdcBOOL BDC_CALL BdcDocCodigo(BdcHANDLE h, BdcLONG n, BdcLONG* tipo,
                                         BdcLPCSTR* archivo, BdcLPCSTR* descripcion);
BDC_EXPORT BdcLONG BDC_CALL BdcNumProp(BdcHANDLE h, BdcLONG grupo);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcPropValString(BdcHANDLE h, BdcLONG grupo, BdcLONG n);
BDC_EXPORT BdcLONG BDC_CALL BdcNumComponentes(BdcHANDLE h);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcCodigoComponente(BdcHANDLE h, BdcLONG n);
BDC_EXPORT BdcLONG BDC_CALL BdcNumPropComponente(BdcHANDLE h, BdcLONG n);
BDC_EXPORT BdcLPCSTR BDC_CALL BdcComponentePropValString(BdcHANDLE h, BdcLONG n, BdcLONG p);
