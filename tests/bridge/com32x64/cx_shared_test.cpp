// Shared segments with their size header.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_shared.h"
#include "cx_test_util.h"
#include "ipc_test_util.h"

namespace {

using cx_test::Exprs;
using cx_test::Reportes;

TEST(CxShared, CreateOpenAndHeader) {
  ipc_test::PrivateNamespace ns;
  Reportes r;
  int ya = -1;
  cx_shared_t* a = cx_shared_crea("Com32x64_MCB_Serv_S", "cx_mcserv_t", 2378, &ya);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ya, FALSO);
  EXPECT_STREQ(a->tipo, "cx_mcserv_t");
  EXPECT_STREQ(a->nombre, "Com32x64_MCB_Serv_S");
  EXPECT_EQ(cx_le_u32(a->sharedmem), 2378u);  // the header, little-endian
  EXPECT_EQ(cx_shared_tam_datos(a), 2378u);
  EXPECT_EQ(cx_shared_datos(a), a->sharedmem + 4);
  cx_shared_datos(a)[2377] = 0xEE;

  // Opening again with another size keeps the header as it is.
  cx_shared_t* b = cx_shared_crea("Com32x64_MCB_Serv_S", "cx_mcserv_t", 5000, &ya);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ya, CIERTO);
  EXPECT_EQ(cx_shared_tam_datos(b), 2378u);
  EXPECT_EQ(cx_shared_datos(b)[2377], 0xEE);
  cx_shared_t* c = cx_shared_abre_existente("Com32x64_MCB_Serv_S");
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->tipo, "bloqueMC");
  EXPECT_EQ(cx_shared_tam_datos(c), 2378u);
  EXPECT_TRUE(r.exprs().empty());

  std::uint32_t tam = 0;
  std::uint8_t* copia = cx_shared_copia_datos(c, &tam);
  ASSERT_NE(copia, nullptr);
  EXPECT_EQ(tam, 2378u);
  EXPECT_EQ(copia[2377], 0xEE);
  i_free(&copia);

  cx_shared_destruye(&a);
  cx_shared_destruye(&b);
  cx_shared_destruye(&c);
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(cx_test::objetos(ns).empty());
  cx_shared_destruye(&c);
  EXPECT_EQ(r.exprs(), Exprs{"(*shared) != 0"});
}

TEST(CxShared, OpeningWhatDoesNotExist) {
  ipc_test::PrivateNamespace ns;
  Reportes r;
  // Size 0 on a missing segment: a 4-byte mapping and the size check.
  int ya = -1;
  plat::FileMappingHandle mapping;
  std::uint8_t* v = cx_shared_crea_o_abre("Nada", 0, &mapping, &ya);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(ya, FALSO);
  EXPECT_EQ(plat::file_mapping_size(mapping), 4u);
  EXPECT_EQ(r.exprs(), Exprs{"tam_datos > 0"});
  cx_shared_cierra(v, mapping);
  // Open-existing also reports that it was not there, and yields nothing.
  EXPECT_EQ(cx_shared_abre_existente("Nada"), nullptr);
  EXPECT_EQ(r.exprs(), (Exprs{"tam_datos > 0", "ya_estaba_creado == CIERTO"}));
  EXPECT_TRUE(cx_test::objetos(ns).empty());
}

TEST(CxShared, ContentAndHeadersNotToBeTrusted) {
  ipc_test::PrivateNamespace ns;
  Reportes r;
  const char bytes[] = "0123456789";
  cx_shared_t* a = cx_shared_crea_con_contenido("Com32x64_MCB_Serv_S_Com__comdat7", 10, bytes);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->tipo, "bloqueMC");
  EXPECT_EQ(std::memcmp(cx_shared_datos(a), bytes, 10), 0);
  cx_shared_destruye(&a);

  // An existing smaller segment nobody else holds is made again at the size.
  int ya;
  cx_shared_t* pequeno = cx_shared_crea("Bloque", "bloqueMC", 4, &ya);
  ASSERT_NE(pequeno, nullptr);
  cx_shared_t* otro = cx_shared_crea_con_contenido("Bloque", 10, bytes);
  ASSERT_NE(otro, nullptr);
  // Held by `pequeno`, the old mapping stays: only what fits is copied.
  EXPECT_LE(cx_shared_tam_datos(otro), 4u);
  EXPECT_EQ(r.exprs(), Exprs{"cabe >= tam_datos_memlocal"});
  cx_shared_destruye(&otro);
  cx_shared_destruye(&pequeno);
  cx_shared_t* nuevo = cx_shared_crea_con_contenido("Bloque", 10, bytes);
  ASSERT_NE(nuevo, nullptr);
  EXPECT_EQ(cx_shared_tam_datos(nuevo), 10u);
  EXPECT_EQ(std::memcmp(cx_shared_datos(nuevo), bytes, 10), 0);

  // A peer writing a size beyond the mapping is not believed.
  cx_le_pon_u32(nuevo->sharedmem, 0xFFFFFFF0u);
  EXPECT_EQ(cx_shared_tam_datos(nuevo), 10u);
  std::uint32_t tam = 0;
  std::uint8_t* copia = cx_shared_copia_datos(nuevo, &tam);
  EXPECT_EQ(tam, 10u);
  i_free(&copia);
  // A size of 0 copies nothing.
  cx_le_pon_u32(nuevo->sharedmem, 0);
  EXPECT_EQ(cx_shared_copia_datos(nuevo, &tam), nullptr);
  EXPECT_EQ(tam, 0u);
  EXPECT_EQ(r.exprs(), Exprs{"tam > 0"});
  cx_shared_destruye(&nuevo);
  cx_shared_t* vacio = cx_shared_crea_con_contenido("Vacio", 0, bytes);
  EXPECT_EQ(r.exprs(), (Exprs{"tam_datos_memlocal > 0", "tam_datos > 0"}));
  ASSERT_NE(vacio, nullptr);
  EXPECT_EQ(cx_shared_tam_datos(vacio), 0u);
  cx_shared_destruye(&vacio);
  EXPECT_TRUE(cx_test::objetos(ns).empty());
}

// A peer that shrinks a segment while it is read (on POSIX it can cut the
// file under the views): the copy is reported and refused, never a fault.
TEST(CxShared, ASegmentShrunkUnderTheReaderIsRefused) {
  ipc_test::PrivateNamespace ns;
  if (!ns.lists_objects()) GTEST_SKIP() << "segments cannot shrink here";
  Reportes r;
  const std::vector<std::uint8_t> bytes(20000, 0x5A);
  cx_shared_t* escrito = cx_shared_crea_con_contenido("Com32x64_MCB_Serv_S_Com__comdat7",
                                                      static_cast<std::uint32_t>(bytes.size()),
                                                      bytes.data());
  ASSERT_NE(escrito, nullptr);
  cx_shared_t* leido = cx_shared_abre_existente("Com32x64_MCB_Serv_S_Com__comdat7");
  ASSERT_NE(leido, nullptr);
  std::filesystem::resize_file(ns.dir / "Com32x64_MCB_Serv_S_Com__comdat7", 100);
  std::uint32_t tam = 1;
  EXPECT_EQ(cx_shared_copia_datos(leido, &tam), nullptr);
  EXPECT_EQ(tam, 0u);
  EXPECT_EQ(r.exprs(), Exprs{"copiado == tam"});
  std::filesystem::resize_file(ns.dir / "Com32x64_MCB_Serv_S_Com__comdat7", 0);
  EXPECT_EQ(cx_shared_copia_datos(leido, &tam), nullptr);
  EXPECT_EQ(r.exprs(), Exprs{"tam > 0"});
  cx_shared_destruye(&leido);
  cx_shared_destruye(&escrito);
}

}  // namespace
