// Binding of outside libraries on first use. Product code calls an outside
// function through one table of function pointers per library. Every entry
// starts out pointing at a trampoline that binds the real function at its
// first call (plat::bind_on_first_use: the library is looked for in the
// current folder, and a missing library or function ends the process), stores
// it in the table and forwards the call. A build that links the libraries
// with the system's own delay-loading defines DRUV_ENLACE_DIRECTO: the
// entries then hold the imported functions themselves.
//
// Tests replace entries with functions of their own before the first call.
#pragma once

#include <cstddef>

#include "platform/delayload.h"

namespace druv {

// The trampoline for entry `Miembro` (index `I` in the table's name list) of
// table type `Tabla`, whose function type is R(*)(A...).
template <typename Tabla, typename F>
struct Trampolin;

template <typename Tabla, typename R, typename... A>
struct Trampolin<Tabla, R (*)(A...)> {
  using F = R (*)(A...);
  template <F Tabla::*Miembro, std::size_t I>
  static R llama(A... a) {
    F f = reinterpret_cast<F>(plat::bind_on_first_use(Tabla::biblioteca, Tabla::nombres[I]));
    Tabla::instancia().*Miembro = f;
    return f(a...);
  }
};

}  // namespace druv

// Declares the members of a table from a list macro X(name): one function
// pointer per name, typed as the declared C function.
#define DRUV_ENLACE_MIEMBRO(n) decltype(&::n) n;
#define DRUV_ENLACE_INDICE(n) indice_##n,
#define DRUV_ENLACE_NOMBRE(n) #n,

#if defined(DRUV_ENLACE_DIRECTO)
#define DRUV_ENLACE_INICIA(n) t.n = &::n;
#else
#define DRUV_ENLACE_INICIA(n) \
  t.n = &::druv::Trampolin<Tabla, decltype(&::n)>::template llama<&Tabla::n, indice_##n>;
#endif
