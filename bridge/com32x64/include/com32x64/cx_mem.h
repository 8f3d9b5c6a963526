// The process's private heap, the assertion report and the trace switch,
// shared by every com32x64 source.
#pragma once

#include <cstddef>
#include <cstdint>

// Booleans of the com32x64 vocabulary.
constexpr int CIERTO = 1;
constexpr int FALSO = 0;

// Reports a failed check "Error in <file> - lin <line>\n\nExpr: <expr>" in a
// message box captioned "Assert com32x64" and returns; the caller goes on
// with its stated fallback.
void cx_informa_assert(const char* fichero, int linea, const char* expresion);

// cx_assert(expr): reports the expression text when it is false and yields
// its truth value, so callers can write `if (!cx_assert(x)) return ...;`.
#define cx_assert(expr) \
  ((expr) ? true : (cx_informa_assert(__FILE__, __LINE__, #expr), false))
// cx_assert_no_nulo(p): the check "(p) != 0".
#define cx_assert_no_nulo(p) \
  (((p) != 0) ? true : (cx_informa_assert(__FILE__, __LINE__, "(" #p ") != 0"), false))

// True when the environment variable COM32X64_DEBUG exists; asked once per
// process and then remembered.
bool cx_traza_activa();

// Trace pieces to the debugger channel, only when tracing is on. Numbers
// and addresses are written as unsigned decimal.
void cx_traza(const char* texto);
void cx_traza_numero(std::uint64_t numero);
void cx_traza_direccion(const void* direccion);

// Heap calls on the process's private heap, which serialises them between
// the process's threads; no lock is shared with other processes.
// i_malloc gives a zero-filled block (nullptr after a report when the heap
// cannot); i_realloc zeroes the added bytes; i_free frees *ptr and sets it
// to null.
void* i_malloc(std::size_t tam);
void* i_realloc(void* memlocal, std::size_t tam);
void i_free_ptr(void** ptr);
template <typename T>
inline void i_free(T** ptr) {
  i_free_ptr(reinterpret_cast<void**>(ptr));
}

// Replaces the heap string *cadena (may hold null) by a new heap string of
// both texts and frees the old one.
void cx_mem_concatena(char** cadena, const char* texto);

// A new heap string with the unsigned decimal digits of `numero`.
char* cx_mem_decimal(std::uint32_t numero);

// A heap copy of a text (null for null).
char* cx_mem_copia_cadena(const char* texto);

// Blocks currently allocated in the private heap (0 before the first call).
std::size_t cx_mem_bloques_vivos();
