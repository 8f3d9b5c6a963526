// The private heap, the assertion report and the trace switch.
#include <gtest/gtest.h>

#include <cstring>

#include "com32x64/cx_mem.h"
#include "cx_test_util.h"
#include "ipc_test_util.h"

namespace {

using cx_test::Exprs;
using cx_test::Reportes;

// Exercises the private heap, its string helpers and the assertion report inside this process, and
// the trace in child processes. Reports are recorded as message boxes, from which Reportes takes
// the failed expressions, so misuse can be provoked and then checked. The heap tests compare the
// number of live blocks before and after, which shows that resizing keeps one block and freeing
// removes it.
TEST(CxMem, AssertionReportTextAndCaption) {
  Reportes r;
  // Must stay directly above the failing assertion: the report carries that line's number, and a
  // line put between the two breaks the comparison below.
  int linea = __LINE__ + 1;
  bool ok = cx_assert(1 + 1 == 3);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(cx_assert(2 == 2));
  // Taking the boxes empties the record, so the final check sees the null pointer's report alone.
  auto boxes = plat::take_recorded_message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Assert com32x64");
  EXPECT_EQ(boxes[0].text,
            "Error in cx_mem_test.cpp - lin " + std::to_string(linea) + "\n\nExpr: 1 + 1 == 3");
  const char* p = nullptr;
  EXPECT_FALSE(cx_assert_no_nulo(p));
  EXPECT_EQ(r.exprs(), Exprs{"(p) != 0"});
}

TEST(CxMem, BlocksAreZeroedAndFreedThroughTheOwner) {
  Reportes r;
  std::size_t antes = cx_mem_bloques_vivos();
  auto* p = static_cast<unsigned char*>(i_malloc(32));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::count(p, p + 32, 0), 32);
  std::memset(p, 0x77, 32);
  p = static_cast<unsigned char*>(i_realloc(p, 3000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::count(p, p + 32, 0x77), 32);
  // Growth must also zero the new part: 3000 - 32 = 2968 bytes.
  EXPECT_EQ(std::count(p + 32, p + 3000, 0), 2968);
  EXPECT_EQ(cx_mem_bloques_vivos(), antes + 1);
  i_free(&p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(cx_mem_bloques_vivos(), antes);
  EXPECT_TRUE(r.exprs().empty());

  // Misuse is reported and harmless.
  i_free(&p);
  unsigned char** nada = nullptr;
  i_free(nada);
  // Size 0 is reported, but the test leaves open whether a block comes back, and frees it at the
  // end if so.
  void* cero = i_malloc(0);
  int ajeno = 0;
  // The address of a local variable is no block of this heap; resizing it is refused with null and
  // the variable is left alone.
  void* q = i_realloc(&ajeno, 8);
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(r.exprs(), (Exprs{"*ptr != 0", "ptr != 0", "tam > 0", "(memlocal) != 0"}));
  if (cero) i_free(&cero);
}

TEST(CxMem, StringHelpers) {
  Reportes r;
  char* s = nullptr;
  // Starting from null is allowed and makes the first copy. The pointer goes in by address because
  // the text can move as it grows.
  cx_mem_concatena(&s, "Com32x64_MCB");
  cx_mem_concatena(&s, "_Serv_");
  cx_mem_concatena(&s, "ABC");
  EXPECT_STREQ(s, "Com32x64_MCB_Serv_ABC");
  i_free(&s);
  cx_mem_concatena(nullptr, "x");
  EXPECT_EQ(r.exprs(), Exprs{"(cadena) != 0"});
  struct Case {
    std::uint32_t n;
    const char* text;
  } cases[] = {{1, "1"}, {100, "100"}, {4294967295u, "4294967295"}, {2147483648u, "2147483648"}};
  // The two values from 2147483648 up would print as negative if they were treated as signed.
  for (const auto& c : cases) {
    char* d = cx_mem_decimal(c.n);
    EXPECT_STREQ(d, c.text);
    i_free(&d);
  }
}

// The trace switch is read once per process, so each setting gets a process.
TEST(CxMem, TraceOnlyWithTheVariable) {
  ipc_test::PrivateNamespace ns;
  std::string prog = plat::with_trailing_separator(ipc_test::bin_dir()) + "cx_prueba";
  struct Case {
    std::optional<std::string> value;
    bool traces;
  } cases[] = {{std::nullopt, false}, {std::string(""), true}, {std::string("1"), true}};
  int k = 0;
  for (const auto& c : cases) {
    // Set just before the child starts and cleared right after, so the setting reaches the child
    // and not later tests. An empty value counts as set; just a missing variable keeps the trace
    // off.
    plat::set_env("COM32X64_DEBUG", c.value);
    std::string err = ns.file("err" + std::to_string(k++));
    plat::ChildProcess child = plat::start_child(prog, {prog, "heap"}, {"", err});
    plat::set_env("COM32X64_DEBUG", std::nullopt);
    ASSERT_TRUE(plat::wait_child(child, 10000));
    EXPECT_EQ(child.exit_status, 0);
    std::string text = ipc_test::read_file(err);
    // Without the variable, standard error must stay completely empty.
    if (!c.traces) {
      EXPECT_EQ(text, "");
      continue;
    }
    // The pieces match the calls of cx_prueba's heap mode, including its sizes 16 and 40, so a
    // change there must be made here too.
    for (const char* piece :
         {"HeapCreate: ", "i_malloc(16): memlocal = ", "Despues de i_malloc: (Info mem=",
          "): tam_bytes=16\n", "Antes de i_realloc: (Info mem=", ", 40) -> memlocal = ",
          "Despues de i_realloc: (Info mem=", "): tam_bytes=40\n", "Antes de i_free: (Info mem=",
          "i_free(): memlocal = ", "*** cx_comdat_crea_para_grabar(DatosSalida)... \n",
          "*** -> "})
      EXPECT_NE(text.find(piece), std::string::npos) << piece;
    EXPECT_EQ(text.find("HEAP INVALIDO"), std::string::npos);
    EXPECT_EQ(text.find("Assert"), std::string::npos);
  }
}

}  // namespace
