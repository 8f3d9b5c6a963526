// The command board and a service block cut short by a peer under this
// process (POSIX lets a peer shrink their files under the views): the first
// fault is reported, every operation on the block is refused, none faults.
#include <gtest/gtest.h>

#include <filesystem>

#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_reg.h"
#include "cx_test_util.h"
#include "ipc_test_util.h"

namespace {

using cx_test::Exprs;
using cx_test::Reportes;

TEST(CxVista, ABoardCutShortIsReportedOnceAndRefused) {
  ipc_test::PrivateNamespace ns;
  if (!ns.lists_objects()) GTEST_SKIP() << "blocks cannot shrink here";
  Reportes r;
  ASSERT_TRUE(cx_mcbase_inicializa_dueno(0x10010u, 0xC000u));
  EXPECT_LT(cx_mcbase_registra_servicio("V", 0), cx_mcbase_NUM_MAX_SERVICIOS);
  // The header stays within the first page; the service entries do not.
  std::filesystem::resize_file(ns.dir / "Com32x64_MCB", 16);
  EXPECT_EQ(cx_mcbase_registra_servicio("V", 0), cx_mcbase_NUM_MAX_SERVICIOS);
  EXPECT_EQ(r.exprs(), Exprs{"vista_tablero_completa"});
  EXPECT_FALSE(cx_mcbase_notifica(cx_notif_SALIDA_CREADA, 0, "V", 1, 2));
  EXPECT_FALSE(cx_mcbase_es_valida());
  cx_mcbase_notificacion_t n{};
  EXPECT_FALSE(cx_mcbase_lee_notificacion(1, true, &n));
  cx_mcbase_incrementa_vivo(0);
  EXPECT_EQ(r.exprs(), Exprs{});
}

TEST(CxVista, AServiceBlockCutShortIsReportedAndRefused) {
  ipc_test::PrivateNamespace ns;
  if (!ns.lists_objects()) GTEST_SKIP() << "blocks cannot shrink here";
  Reportes r;
  cx_mutex_t* mutex = cx_mutex_crea("Mutex_Com32x64_V");
  cx_shared_t* bloque = cx_mcserv_inicializa("V", mutex);
  ASSERT_NE(bloque, nullptr);
  std::uint8_t* mcserv = cx_shared_datos(bloque);
  EXPECT_EQ(cx_mcserv_toma_numero_bloque(mcserv), cx_mcserv_PRIMER_BLOQUE);
  EXPECT_TRUE(cx_mcserv_pon_peticion(mcserv, 204, 0));
  std::filesystem::resize_file(ns.dir / "Com32x64_MCB_Serv_V", 0);
  EXPECT_EQ(cx_mcserv_toma_numero_bloque(mcserv), 0u);
  EXPECT_FALSE(cx_mcserv_pon_peticion(mcserv, 204, 0));
  std::uint32_t v = 7;
  EXPECT_FALSE(cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_COMANDO, &v));
  EXPECT_FALSE(cx_mcserv_vacia_textos(mcserv));
  EXPECT_EQ(r.exprs(), Exprs{"vista_mcserv_completa"});
  cx_shared_destruye(&bloque);
  cx_mutex_cierra(&mutex);
}

}  // namespace
