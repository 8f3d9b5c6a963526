// The private heap, the assertion report and the trace switch.
#include "com32x64/cx_mem.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/env.h"
#include "platform/heap.h"
#include "platform/message_box.h"

namespace {

// -1 until asked, then 0 or 1. Written once with the same value by whichever
// thread asks first, so it needs no lock.
int s_traza = -1;

plat::HeapHandle s_LocalHeap = nullptr;
std::once_flag s_heap_once;

const char* solo_nombre(const char* fichero) {
  const char* nombre = fichero;
  for (const char* p = fichero; *p; ++p)
    if (*p == '/' || *p == '\\') nombre = p + 1;
  return nombre;
}

// The heap is made by the first heap call of the process.
void crea_heap() {
  s_LocalHeap = plat::heap_create(0x4000, 0);
  cx_traza("HeapCreate: ");
  cx_traza_direccion(s_LocalHeap);
  cx_traza("\n");
}

// The heap is private to the process and serialises its own calls between
// the process's threads, so a heap call takes no lock that another process
// could hold: a stopped or slow peer never delays an allocation here, and an
// allocation costs no system call.
struct BloqueoHeap {
  BloqueoHeap() { std::call_once(s_heap_once, crea_heap); }
};

// With tracing on, every heap call first checks the whole heap.
void valida_heap() {
  if (!cx_traza_activa()) return;
  if (!plat::heap_validate(s_LocalHeap)) cx_traza("****** HEAP INVALIDO ***********\n");
}

void traza_info(const char* cabeza, const void* mem) {
  cx_traza(cabeza);
  cx_traza("(Info mem=");
  cx_traza_direccion(mem);
  cx_traza("): tam_bytes=");
  std::size_t tam = mem ? plat::heap_block_size(s_LocalHeap, mem) : 0;
  cx_traza_numero(tam == static_cast<std::size_t>(-1) ? 0 : tam);
  cx_traza("\n");
}

void traza_heap() {
  cx_traza("[s_LocalHeap=");
  cx_traza_direccion(s_LocalHeap);
  cx_traza("] ");
}

}  // namespace

void cx_informa_assert(const char* fichero, int linea, const char* expresion) {
  char texto[2048];
  std::snprintf(texto, sizeof texto, "Error in %s - lin %d\n\nExpr: %s",
                solo_nombre(fichero ? fichero : "?"), linea, expresion ? expresion : "");
  plat::message_box(texto, "Assert com32x64");
}

bool cx_traza_activa() {
  if (s_traza < 0) s_traza = plat::get_env("COM32X64_DEBUG").has_value() ? 1 : 0;
  return s_traza == 1;
}

void cx_traza(const char* texto) {
  if (cx_traza_activa() && texto) plat::debug_output(texto);
}

void cx_traza_numero(std::uint64_t numero) {
  if (!cx_traza_activa()) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIu64, numero);
  plat::debug_output(buf);
}

void cx_traza_direccion(const void* direccion) {
  cx_traza_numero(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(direccion)));
}

void* i_malloc(std::size_t tam) {
  cx_assert(tam > 0);
  BloqueoHeap bloqueo;
  valida_heap();
  void* memlocal = plat::heap_alloc(s_LocalHeap, tam, true);
  cx_assert_no_nulo(memlocal);
  if (cx_traza_activa()) {
    traza_heap();
    cx_traza("i_malloc(");
    cx_traza_numero(tam);
    cx_traza("): memlocal = ");
    cx_traza_direccion(memlocal);
    cx_traza("\n");
    traza_info("Despues de i_malloc: ", memlocal);
  }
  return memlocal;
}

void* i_realloc(void* memanterior, std::size_t tam) {
  cx_assert(tam > 0);
  BloqueoHeap bloqueo;
  valida_heap();
  if (cx_traza_activa()) traza_info("Antes de i_realloc: ", memanterior);
  void* memlocal = plat::heap_realloc(s_LocalHeap, memanterior, tam, true);
  cx_assert_no_nulo(memlocal);
  if (cx_traza_activa()) {
    traza_heap();
    cx_traza("i_realloc(");
    cx_traza_direccion(memanterior);
    cx_traza(", ");
    cx_traza_numero(tam);
    cx_traza(") -> memlocal = ");
    cx_traza_direccion(memlocal);
    cx_traza("\n");
    traza_info("Despues de i_realloc: ", memlocal);
  }
  return memlocal;
}

void i_free_ptr(void** ptr) {
  if (!cx_assert(ptr != 0)) return;
  if (!cx_assert(*ptr != 0)) return;
  BloqueoHeap bloqueo;
  valida_heap();
  void* memlocal = *ptr;
  if (cx_traza_activa()) {
    traza_info("Antes de i_free: ", memlocal);
    traza_heap();
    cx_traza("i_free(");
    cx_traza("): memlocal = ");
    cx_traza_direccion(memlocal);
    cx_traza("\n");
  }
  plat::heap_free(s_LocalHeap, memlocal);
  *ptr = nullptr;
}

void cx_mem_concatena(char** cadena, const char* texto) {
  if (!cx_assert_no_nulo(cadena)) return;
  const char* viejo = *cadena ? *cadena : "";
  if (!texto) texto = "";
  std::size_t l1 = std::strlen(viejo), l2 = std::strlen(texto);
  char* nueva = static_cast<char*>(i_malloc(l1 + l2 + 1));
  if (!nueva) return;
  std::memcpy(nueva, viejo, l1);
  std::memcpy(nueva + l1, texto, l2 + 1);
  if (*cadena) i_free(cadena);
  *cadena = nueva;
}

char* cx_mem_decimal(std::uint32_t numero) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%" PRIu32, numero);
  return cx_mem_copia_cadena(buf);
}

char* cx_mem_copia_cadena(const char* texto) {
  if (!texto) return nullptr;
  std::size_t l = std::strlen(texto);
  char* copia = static_cast<char*>(i_malloc(l + 1));
  if (copia) std::memcpy(copia, texto, l + 1);
  return copia;
}

std::size_t cx_mem_bloques_vivos() { return s_LocalHeap ? plat::heap_block_count(s_LocalHeap) : 0; }
