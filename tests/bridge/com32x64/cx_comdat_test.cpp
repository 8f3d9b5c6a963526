// Command data containers: the exact bytes, growth, reading by position and
// what a reader does with damaged bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_comdat.h"
#include "com32x64/cx_mem.h"
#include "cx_test_util.h"
#include "ipc_test_util.h"

namespace {

using cx_test::Exprs;
using cx_test::Reportes;
using Bytes = std::vector<std::uint8_t>;

// Compares what the writing container produces with bytes assembled by hand, then feeds such
// bytes, whole or damaged, to the reading container. The helpers valor and contenedor build the
// expected layout independently of the writer, and leer opens a reader over a copy of any byte
// vector. Failed assertions in the library are collected by Reportes, whose exprs() returns those
// since the previous call, so the order of the checks matters. The last test follows shared block
// handles and heap copies as they pass from the caller to a container.
Bytes bytes_of(const cx_comdat_t* c) {
  return Bytes(cx_comdat_buffer(c), cx_comdat_buffer(c) + cx_comdat_ocupado(c));
}

// A reading container over a heap copy of `b`.
cx_comdat_t* leer(const Bytes& b) {
  // The copy comes from i_malloc because the reading container takes it over and frees it. An
  // empty vector is passed as a null pointer with size 0.
  std::uint8_t* copia = nullptr;
  if (!b.empty()) {
    copia = static_cast<std::uint8_t*>(i_malloc(b.size()));
    std::memcpy(copia, b.data(), b.size());
  }
  // The reader needs a non-zero block number and a place for the handle, but the handle itself may
  // be null, so these tests can read bytes that come from no shared block.
  cx_shared_t* sin_bloque = nullptr;
  return cx_comdat_crea_para_leer("S", 1, &sin_bloque, copia, static_cast<std::uint32_t>(b.size()));
}

void u32(Bytes& b, std::uint32_t v) {
  // Low byte first: 11 becomes 11, 0, 0, 0, whatever the byte order of the machine.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// A value record: type, name with its zero, payload.
Bytes valor(std::uint8_t tipo, const std::string& nombre, const Bytes& cuerpo) {
  Bytes b;
  b.reserve(2 + nombre.size() + 1 + cuerpo.size());
  b.push_back(tipo);
  // The length counts the zero, so "resultado" gives 10. The name may have at most 254 characters
  // here, since 255 would make the byte 0.
  b.push_back(static_cast<std::uint8_t>(nombre.size() + 1));
  for (char ch : nombre) b.push_back(static_cast<std::uint8_t>(ch));
  b.push_back(0);
  for (std::uint8_t x : cuerpo) b.push_back(x);
  return b;
}
Bytes contenedor(std::uint32_t n, const std::vector<Bytes>& valores) {
  Bytes b;
  // The count is written as given and need not match the number of records, which lets the damaged
  // cases announce more values than they hold.
  u32(b, n);
  for (const auto& v : valores) b.insert(b.end(), v.begin(), v.end());
  return b;
}
Bytes le32(std::uint32_t v) {
  Bytes b;
  u32(b, v);
  return b;
}

TEST(CxComdat, ExactBytes) {
  Reportes r;
  cx_comdat_t* vacio = cx_comdat_crea_para_grabar("S");
  // A new writer already holds its 4-byte count, so even an empty container is 4 bytes long.
  EXPECT_EQ(bytes_of(vacio), (Bytes{0, 0, 0, 0}));
  cx_comdat_destruye(&vacio);
  EXPECT_EQ(vacio, nullptr);

  cx_comdat_t* c = cx_comdat_crea_para_grabar("ABPH");
  cx_comdat_graba_long(c, "resultado", 1);
  EXPECT_EQ(bytes_of(c), (Bytes{0x01, 0, 0, 0, 0x03, 0x0A, 'r', 'e', 's', 'u', 'l', 't', 'a', 'd',
                                'o', 0, 0x01, 0, 0, 0}));
  cx_comdat_graba_long(c, "n", -2);
  cx_comdat_graba_double(c, "precio", 1.5);
  const std::uint8_t buf[] = {9, 8, 7};
  cx_comdat_graba_buffer(c, "b", buf, 3);
  cx_comdat_graba_buffer(c, "vacio", nullptr, 0);
  cx_comdat_graba_cadena(c, "t", "ab");
  cx_comdat_graba_cadena(c, "nulo", nullptr);
  // Written out by hand: -2 is 0xFFFFFFFE, 1.5 is 0x3FF8000000000000 with its low byte first, and
  // the text "ab" has count 3 because its zero is included. A null text and an empty buffer both
  // have count 0 and differ in their type code.
  Bytes esperado = contenedor(
      7, {valor(3, "resultado", le32(1)), valor(3, "n", le32(0xFFFFFFFEu)),
          valor(4, "precio", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), valor(5, "b", {3, 0, 0, 0, 9, 8, 7}),
          valor(5, "vacio", le32(0)), valor(6, "t", {3, 0, 0, 0, 'a', 'b', 0}),
          valor(6, "nulo", le32(0))});
  EXPECT_EQ(bytes_of(c), esperado);
  EXPECT_EQ(cx_comdat_num_valores(c), 7u);
  // A null buffer of size 0 and a null text are legitimate values, so writing them raises no
  // report.
  EXPECT_TRUE(r.exprs().empty());

  // Read back by position; names are only for show, and may repeat.
  cx_comdat_t* l = leer(esperado);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(cx_comdat_num_valores(l), 7u);
  EXPECT_EQ(cx_comdat_lee_long(l, 0), 1);
  EXPECT_EQ(cx_comdat_lee_long(l, 1), -2);
  EXPECT_EQ(cx_comdat_lee_double(l, 2), 1.5);
  // Starts at 99 so that a call which leaves the count untouched would show.
  std::uint32_t n = 99;
  const std::uint8_t* b = cx_comdat_lee_buffer(l, 3, &n);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(std::memcmp(b, buf, 3), 0);
  EXPECT_EQ(cx_comdat_lee_buffer(l, 4, &n), nullptr);  // zero bytes: null, count 0
  EXPECT_EQ(n, 0u);
  EXPECT_STREQ(cx_comdat_lee_cadena(l, 5), "ab");
  EXPECT_EQ(cx_comdat_lee_cadena(l, 6), nullptr);  // the missing text
  EXPECT_STREQ(cx_comdat_nombre_valor(l, 2), "precio");
  EXPECT_EQ(cx_comdat_tipo_valor(l, 3), com32x64_tipoDato_buffer);
  // Wrong type or position: 0 or null, without a report.
  EXPECT_EQ(cx_comdat_lee_long(l, 5), 0);
  // The positions are 0 to 6, so 7 is the first one past the end.
  EXPECT_EQ(cx_comdat_lee_long(l, 7), 0);
  EXPECT_EQ(cx_comdat_lee_cadena(l, 0), nullptr);
  // A text and a buffer share the layout of a count followed by bytes, yet the type code still
  // decides: a text is not readable as a buffer.
  EXPECT_EQ(cx_comdat_lee_buffer(l, 5, &n), nullptr);
  EXPECT_EQ(cx_comdat_lee_double(l, 0), 0.0);
  EXPECT_EQ(cx_comdat_nombre_valor(l, 7), nullptr);
  EXPECT_TRUE(r.exprs().empty());

  // Each kind refuses the other kind's calls.
  cx_comdat_graba_long(l, "x", 1);
  EXPECT_EQ(cx_comdat_lee_long(c, 0), 0);
  EXPECT_EQ(r.exprs(), (Exprs{"comdat->tipo == cx_comdat_tipo_ESCRITURA",
                              "comdat->tipo == cx_comdat_tipo_LECTURA"}));
  // The refused write has not changed the reader's count.
  EXPECT_EQ(cx_comdat_num_valores(l), 7u);
  cx_comdat_destruye(&l);
  cx_comdat_destruye(&c);
  // The first call set the pointer to null, so this one is reported instead of freeing twice.
  cx_comdat_destruye(&c);
  EXPECT_EQ(r.exprs(), Exprs{"(comdat) != 0"});
}

TEST(CxComdat, BufferGrowsInStepsOf1024) {
  // One buffer value named "b" takes 12 bytes besides its content; the new
  // capacity is the next multiple of 1024 strictly above what is needed.
  struct Case {
    std::uint32_t contenido;
    std::uint32_t capacidad;
  } cases[] = {{1012, 1024}, {1013, 2048}, {2035, 2048}, {2036, 3072}, {5000, 5120}};
  // The 12 bytes are 4 of container count, 2 of type and name length, 2 of name and 4 of content
  // count. With 1012 bytes of content the total is 1024, which just fits. One more needs 1025 and
  // gives 2048, while 2036 needs exactly 2048 and gives 3072, because growth goes strictly above
  // the need.
  for (const auto& c : cases) {
    cx_comdat_t* w = cx_comdat_crea_para_grabar("S");
    Bytes datos(c.contenido, 0x5A);
    cx_comdat_graba_buffer(w, "b", datos.data(), c.contenido);
    EXPECT_EQ(cx_comdat_ocupado(w), 12 + c.contenido);
    EXPECT_EQ(w->capacidad, c.capacidad) << c.contenido;
    // The last content byte must be in place after the growth, not just counted.
    EXPECT_EQ(w->buffer[cx_comdat_ocupado(w) - 1], 0x5A);
    cx_comdat_destruye(&w);
  }
}

TEST(CxComdat, LongNamesAreCutAndKeepTheirPlace) {
  Reportes r;
  cx_comdat_t* w = cx_comdat_crea_para_grabar("S");
  std::string largo(255, 'n');  // 256 with its zero
  cx_comdat_graba_long(w, largo.c_str(), 5);
  cx_comdat_graba_long(w, std::string(254, 'm').c_str(), 6);  // 255: the largest that fits
  cx_comdat_graba_long(w, "siguiente", 7);
  // One report for three writes: the 256-byte name is cut to 254 characters and its zero, and its
  // value is still stored. Dropping the value would move the later ones to other positions.
  EXPECT_EQ(r.exprs(), Exprs{"len < 256"});
  cx_comdat_t* l = leer(bytes_of(w));
  ASSERT_EQ(cx_comdat_num_valores(l), 3u);
  EXPECT_EQ(std::string(cx_comdat_nombre_valor(l, 0)), std::string(254, 'n'));
  EXPECT_EQ(cx_comdat_lee_long(l, 0), 5);
  EXPECT_EQ(cx_comdat_lee_long(l, 1), 6);
  EXPECT_EQ(cx_comdat_lee_long(l, 2), 7);
  EXPECT_TRUE(r.exprs().empty());
  cx_comdat_destruye(&l);
  cx_comdat_destruye(&w);
}

TEST(CxComdat, DamagedBytesAreReportedAndNeverOverrun) {
  // Its value 11 is what long0 expects wherever this record comes first and stays readable.
  const Bytes largo_ok = valor(3, "a", le32(11));
  struct Case {
    const char* que;
    Bytes bytes;
    std::uint32_t legibles;  // values the index keeps
    // The exact list matters: indexing stops at the first value that does not fit, so even a count
    // of 0xFFFFFFFF gives one report rather than one for each missing value.
    Exprs reportes;
    // It is 0 when position 0 does not exist or holds something other than a long.
    std::int32_t long0;      // cx_comdat_lee_long(0)
  } cases[] = {
      {"no bytes at all", {}, 0, {"(comdat->offset + tam) <= comdat->ocupado"}, 0},
      {"count cut short", {1, 0}, 0, {"(comdat->offset + tam) <= comdat->ocupado"}, 0},
      {"truncated long", contenedor(2, {largo_ok, Bytes{3, 2, 'b', 0, 1, 2}}), 1,
       {"(comdat->offset + tam) <= comdat->ocupado"}, 11},
      {"count larger than the values", contenedor(5, {largo_ok}), 1,
       {"(comdat->offset + tam) <= comdat->ocupado"}, 11},
      {"huge count", contenedor(0xFFFFFFFFu, {largo_ok}), 1,
       {"(comdat->offset + tam) <= comdat->ocupado"}, 11},
      {"name length 0", contenedor(1, {Bytes{3, 0, 4, 0, 0, 0}}), 1, {}, 4},
      {"name length 255", contenedor(1, {valor(3, std::string(254, 'x'), le32(8))}), 1, {}, 8},
      {"name length past the end", contenedor(1, {Bytes{3, 200, 'a', 'b'}}), 0,
       {"(comdat->offset + tam) <= comdat->ocupado"}, 0},
      {"name without its zero", contenedor(1, {Bytes{3, 2, 'a', 'b', 9, 0, 0, 0}}), 1,
       {"nombre[len - 1] == 0"}, 9},
      {"unknown type code 0", contenedor(2, {valor(0, "z", {}), largo_ok}), 2,
       {"valor->tipoDato != com32x64_tipoDato_desconocido"}, 0},
      {"codes above 10 carry nothing", contenedor(2, {valor(11, "z", {}), valor(3, "a", le32(3))}),
       2, {}, 0},
      {"buffer count past the end", contenedor(1, {valor(5, "b", {0xFF, 0xFF, 0xFF, 0x7F, 1})}),
       0, {"(comdat->offset + tam) <= comdat->ocupado"}, 0},
      {"list of items", contenedor(2, {valor(9, "l", [] {
                                             // Two items follow this count. The loop writes the
                                             // first as two zero counts; the second is a count of
                                             // 1 with its byte 'q', then a zero count.
                                             Bytes b = le32(2);
                                             for (int i = 0; i < 2; ++i) u32(b, 0);
                                             u32(b, 1);
                                             b.push_back('q');
                                             u32(b, 0);
                                             return b;
                                           }()),
                                           valor(3, "a", le32(12))}),
       2, {}, 0},
      {"list count past the end", contenedor(1, {valor(10, "l", le32(0x40000000u))}), 0,
       {"(comdat->offset + tam) <= comdat->ocupado"}, 0},
  };
  for (const auto& c : cases) {
    // A new collector for each case keeps the reports of one from being counted in the next.
    Reportes r;
    cx_comdat_t* l = leer(c.bytes);
    // Damaged bytes still give a container, which holds the values before the damage.
    ASSERT_NE(l, nullptr) << c.que;
    EXPECT_EQ(cx_comdat_num_valores(l), c.legibles) << c.que;
    EXPECT_EQ(r.exprs(), c.reportes) << c.que;
    EXPECT_EQ(cx_comdat_lee_long(l, 0), c.long0) << c.que;
    cx_comdat_destruye(&l);
  }
  // A text without its zero byte is not handed out.
  Reportes r;
  cx_comdat_t* l = leer(contenedor(1, {valor(6, "t", {2, 0, 0, 0, 'a', 'b'})}));
  EXPECT_EQ(cx_comdat_lee_cadena(l, 0), nullptr);
  EXPECT_EQ(r.exprs(), Exprs{"texto[n - 1] == 0"});
  cx_comdat_destruye(&l);
  // Items of a list are stepped over to reach the next value.
  cx_comdat_t* lista = leer(cases[12].bytes);
  // Index 12 is the "list of items" case, so an entry added before it in the table shifts this
  // number. Getting 12 proves that the reader stepped over exactly the list's bytes.
  EXPECT_EQ(cx_comdat_lee_long(lista, 1), 12);
  cx_comdat_destruye(&lista);
}

TEST(CxComdat, BlocksAndOwnership) {
  // A namespace of its own lets the test check at the end that no named object is left.
  ipc_test::PrivateNamespace ns;
  Reportes r;
  // Taken before the first container exists, as the base for the leak check on the last line.
  std::size_t antes = cx_mem_bloques_vivos();
  cx_comdat_t* w = cx_comdat_crea_para_grabar("S");
  cx_comdat_graba_long(w, "resultado", 1);
  cx_shared_t* bloque = cx_shared_crea_con_contenido("Com32x64_MCB_Serv_S_Com__comdat100",
                                                     cx_comdat_ocupado(w), cx_comdat_buffer(w));
  ASSERT_NE(bloque, nullptr);
  cx_comdat_asigna_bloque(w, 100, &bloque);
  EXPECT_EQ(bloque, nullptr);  // taken over
  EXPECT_EQ(cx_comdat_id_bloque(w), 100u);
  EXPECT_TRUE(r.exprs().empty());
  cx_shared_t* otro = cx_shared_crea_con_contenido("Otro", 4, "abc");
  cx_comdat_asigna_bloque(w, 101, &otro);  // tied already: nothing changes
  EXPECT_EQ(r.exprs(), (Exprs{"comdat->id_bloque_MCCom == 0", "comdat->shared_MCCom == NULL"}));
  // A refused handover leaves the handle with the caller, who must still destroy it.
  EXPECT_NE(otro, nullptr);
  cx_shared_destruye(&otro);
  cx_comdat_t* w2 = cx_comdat_crea_para_grabar("S");
  cx_shared_t* nada = nullptr;
  cx_comdat_asigna_bloque(w2, 5, &nada);
  // A null handle and a null place for it fail the same check, and the container stays without a
  // block number.
  cx_comdat_asigna_bloque(w2, 5, nullptr);
  EXPECT_EQ(r.exprs(), (Exprs{"shared_MCCom != NULL && *shared_MCCom != NULL",
                              "shared_MCCom != NULL && *shared_MCCom != NULL"}));
  EXPECT_EQ(cx_comdat_id_bloque(w2), 0u);
  cx_comdat_destruye(&w2);

  // The reader of that block; destroying it (and the writer) closes it.
  cx_shared_t* entrada = cx_shared_abre_existente("Com32x64_MCB_Serv_S_Com__comdat100");
  std::uint32_t tam;
  // The reader works on this heap copy, not on the shared memory, and takes over both the copy and
  // the block handle.
  std::uint8_t* copia = cx_shared_copia_datos(entrada, &tam);
  cx_comdat_t* l = cx_comdat_crea_para_leer("S", 100, &entrada, copia, tam);
  EXPECT_EQ(entrada, nullptr);
  EXPECT_EQ(cx_comdat_lee_long(l, 0), 1);
  cx_comdat_destruye(&l);
  cx_comdat_destruye(&w);
  // Writer and reader each held a handle to the same block, so the object disappears when both are
  // destroyed.
  EXPECT_TRUE(cx_test::objetos(ns).empty());

  // Reading without a block number, or without a place for the handle.
  cx_shared_t* ninguno = nullptr;
  // Block number 0 is reported but still gives a container. The missing bytes cause the second
  // report, because not even the count can be read.
  cx_comdat_t* sin_numero = cx_comdat_crea_para_leer("S", 0, &ninguno, nullptr, 0);
  EXPECT_NE(sin_numero, nullptr);
  cx_comdat_destruye(&sin_numero);
  auto* datos = static_cast<std::uint8_t*>(i_malloc(4));
  // Without a place for the handle no container is made, yet the call still frees datos; the live
  // block count below depends on that.
  EXPECT_EQ(cx_comdat_crea_para_leer("S", 3, nullptr, datos, 4), nullptr);
  EXPECT_EQ(r.exprs(), (Exprs{"id_bloque_MCCom != 0", "(comdat->offset + tam) <= comdat->ocupado",
                              "shared_MCCom != NULL"}));
  EXPECT_EQ(cx_mem_bloques_vivos(), antes);  // nothing leaked, the taken-over copy included
}

}  // namespace
