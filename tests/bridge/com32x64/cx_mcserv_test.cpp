// Object names and the shared layouts' offsets, written out literally so
// that a slip in a name or an offset cannot hide behind both sides of a
// test using the same constant.
#include <gtest/gtest.h>

#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"

namespace {

TEST(CxMcserv, ObjectNames) {
  struct Case {
    char* (*hace)(const char*);
    const char* esperado;
  } cases[] = {
      {cx_mcserv_nombre_bloque, "Com32x64_MCB_Serv_ABPH"},
      {cx_mcserv_nombre_mutex, "Mutex_Com32x64_ABPH"},
      {cx_mcserv_nombre_mutex_interno, "Mutex_Com32x64_ABPHInterno"},
      {cx_mcserv_nombre_mensaje, "Com32x64_MSG_Serv_ABPH"},
  };
  for (const auto& c : cases) {
    char* n = c.hace("ABPH");
    EXPECT_STREQ(n, c.esperado);
    i_free(&n);
  }
  struct Bloque {
    std::uint32_t numero;
    const char* esperado;
  } bloques[] = {{100, "Com32x64_MCB_Serv_ABPH_Com__comdat100"},
                 {7, "Com32x64_MCB_Serv_ABPH_Com__comdat7"},
                 {4294967295u, "Com32x64_MCB_Serv_ABPH_Com__comdat4294967295"}};
  for (const auto& b : bloques) {
    char* n = cx_mcserv_nombre_comdat("ABPH", b.numero);
    EXPECT_STREQ(n, b.esperado);
    i_free(&n);
  }
  EXPECT_STREQ(cx_mcbase_NOMBRE, "Com32x64_MCB");
  EXPECT_STREQ(cx_mcbase_NOMBRE_MUTEX, "Com32x64_Mutex_MCB");
}

// The fields of each layout tile it without gap or overlap, up to the sizes
// the peers use (8886 and 2378 data bytes, 274-byte program entries,
// 96-byte service entries, 22-byte slots).
TEST(CxMcserv, LayoutsTile) {
  struct Case {
    const char* que;
    std::uint32_t fin;
    std::uint32_t siguiente;
  } cases[] = {
      {"slots 1-63 after the header", cx_mcbase_OFF_SLOTS + cx_mcbase_TAM_SLOT * 1,
       cx_mcbase_OFF_SIGUIENTE_SLOT + 4},
      {"slots up to the programs", cx_mcbase_OFF_SLOTS + cx_mcbase_TAM_SLOT * cx_mcbase_NUM_SLOTS + 22,
       cx_mcbase_OFF_PROGRAMAS},
      {"programs up to the services",
       cx_mcbase_OFF_PROGRAMAS + cx_mcbase_TAM_PROGRAMA * cx_mcbase_NUM_MAX_PROGRAMAS,
       cx_mcbase_OFF_SERVICIOS},
      {"services up to the end",
       cx_mcbase_OFF_SERVICIOS + cx_mcbase_TAM_SERVICIO * cx_mcbase_NUM_MAX_SERVICIOS, 8886},
      {"program entry", cx_prog_OFF_VIVO + 4, 274},
      {"program name", cx_prog_OFF_NOMBRE + cx_prog_TAM_NOMBRE, cx_prog_OFF_HWND},
      {"service entry words", cx_serv_OFF_PALABRAS + 12 + 16, 96},
      {"slot", cx_slot_OFF_LLENO + 2, 22},
      {"service block header", cx_mcserv_OFF_DISPONIBLE + 4, cx_mcserv_OFF_BLOQUE_SALIDA},
      {"text 1", cx_mcserv_OFF_TEXTO1 + cx_mcserv_TAM_TEXTO1, cx_mcserv_OFF_TEXTO2},
      {"text 2", cx_mcserv_OFF_TEXTO2 + cx_mcserv_TAM_TEXTO2, cx_mcserv_OFF_TEXTO3},
      {"text 3", cx_mcserv_OFF_TEXTO3 + cx_mcserv_TAM_TEXTO3, cx_mcserv_OFF_DATO_USUARIO},
      {"request words", cx_mcserv_OFF_BLOQUE_ENTRADA + 4 + 1168, 2378},
  };
  EXPECT_EQ(cx_mcbase_TAM, 8886u);
  EXPECT_EQ(cx_mcserv_TAM, 2378u);
  for (const auto& c : cases) EXPECT_EQ(c.fin, c.siguiente) << c.que;
}

}  // namespace
