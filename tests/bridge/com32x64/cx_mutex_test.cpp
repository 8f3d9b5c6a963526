// Mutex records: nesting levels, lock sites and misuse.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "com32x64/cx_mutex.h"
#include "cx_test_util.h"
#include "ipc_test_util.h"

namespace {

using cx_test::Exprs;
using cx_test::Reportes;

TEST(CxMutex, LevelsAndSites) {
  ipc_test::PrivateNamespace ns;
  Reportes r;
  cx_mutex_t* m = cx_mutex_crea("Com32x64_Mutex_MCB");
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->nombre, "Com32x64_Mutex_MCB");
  EXPECT_EQ(m->nivel_bloqueo, 0);
  const int sitios[] = {4, 5, 7, 9};
  for (int s : sitios) cx_mutex_bloquea(m, s);
  EXPECT_EQ(m->nivel_bloqueo, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(m->sitios_bloqueo[k], sitios[k]);
  EXPECT_TRUE(r.exprs().empty());
  // A fifth level is reported; its unlock still matches.
  cx_mutex_bloquea(m, 14);
  EXPECT_EQ(r.exprs(), Exprs{"cx_mutex->nivel_bloqueo < i_NUM_NIVELES_BLOQUEO"});
  EXPECT_EQ(m->sitios_bloqueo[3], 9);
  for (int k = 0; k < 5; ++k) cx_mutex_desbloquea(m);
  EXPECT_EQ(m->nivel_bloqueo, 0);
  EXPECT_TRUE(r.exprs().empty());

  // Free for another thread now.
  std::atomic<bool> took{false};
  std::thread t([&] {
    cx_mutex_t* otro = cx_mutex_crea("Com32x64_Mutex_MCB");
    cx_mutex_bloquea(otro, 35);
    took = true;
    cx_mutex_desbloquea(otro);
    cx_mutex_cierra(&otro);
  });
  t.join();
  EXPECT_TRUE(took);

  cx_mutex_desbloquea(m);  // level 0: reported, nothing released
  cx_mutex_desbloquea(nullptr);
  cx_mutex_bloquea(nullptr, 4);  // ignored silently
  EXPECT_EQ(r.exprs(), (Exprs{"cx_mutex->nivel_bloqueo > 0", "cx_mutex != NULL"}));

  cx_mutex_bloquea(m, 23);
  cx_mutex_cierra(&m);  // still held: reported, and released
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(r.exprs(), Exprs{"(*cx_mutex)->nivel_bloqueo == 0"});
  cx_mutex_cierra(&m);
  EXPECT_EQ(r.exprs(), Exprs{"(*cx_mutex) != 0"});
  EXPECT_TRUE(cx_test::objetos(ns).empty());  // the last record took the mutex with it
}

}  // namespace
