// Every run of this test program works in an object namespace of its own, so
// that it can run beside other trees' tests: the heap mutex, the board and
// everything a test makes outside its own namespace go there.
#include <gtest/gtest.h>

#include "ipc_test_util.h"

namespace {

class EspacioDelProceso : public testing::Environment {
 public:
  void SetUp() override { ns_ = new ipc_test::PrivateNamespace; }
  void TearDown() override { delete ns_; }

 private:
  ipc_test::PrivateNamespace* ns_ = nullptr;
};

testing::Environment* const g_espacio = testing::AddGlobalTestEnvironment(new EspacioDelProceso);

}  // namespace
