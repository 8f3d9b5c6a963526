// Message boxes and the debug channel: what they show, and recording them.
#include <gtest/gtest.h>

#include <filesystem>

#include "ipc_test_util.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

namespace {

TEST(MessageBox, GoesToStandardErrorAndIsRecorded) {
  ipc_test::PrivateNamespace ns;
  std::string log = ns.file("boxes.log");
  plat::set_env("TT_MESSAGE_BOX_LOG", log);
  plat::record_message_boxes(true);
  testing::internal::CaptureStderr();
  plat::message_box("Error in cx_mem.cpp - lin 7\n\nExpr: tam > 0", "Assert com32x64");
  plat::message_box("parabrig_err_cmdline", "lib.so svc\t1");
  std::string err = testing::internal::GetCapturedStderr();
  plat::set_env("TT_MESSAGE_BOX_LOG", std::nullopt);
  EXPECT_EQ(err,
            "Assert com32x64: Error in cx_mem.cpp - lin 7\n\nExpr: tam > 0\n"
            "lib.so svc\t1: parabrig_err_cmdline\n");
  auto boxes = plat::take_recorded_message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Assert com32x64");
  EXPECT_EQ(boxes[0].text, "Error in cx_mem.cpp - lin 7\n\nExpr: tam > 0");
  EXPECT_EQ(boxes[1].text, "parabrig_err_cmdline");
  EXPECT_TRUE(plat::take_recorded_message_boxes().empty());  // taking clears
  // One line per box in the log, tabs and line ends escaped.
  EXPECT_EQ(ipc_test::read_file(log),
            "Assert com32x64\tError in cx_mem.cpp - lin 7\\n\\nExpr: tam > 0\n"
            "lib.so svc\\t1\tparabrig_err_cmdline\n");
  plat::record_message_boxes(false);
}

TEST(DebugOutput, PassesTextUnchanged) {
  plat::capture_debug_output(true);
  plat::debug_output("HeapCreate: ");
  plat::debug_output("1234");
  plat::debug_output(nullptr);
  plat::debug_output("\n");
  EXPECT_EQ(plat::take_captured_debug_output(), "HeapCreate: 1234\n");
  plat::capture_debug_output(false);
  testing::internal::CaptureStderr();
  plat::debug_output("*** trace\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** trace\n");
}

}  // namespace
