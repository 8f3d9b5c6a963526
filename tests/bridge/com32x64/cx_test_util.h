// Shared pieces of the com32x64 tests: collecting assertion reports.
#pragma once

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace cx_test {

// Records the assertion reports made while it lives.
class Reportes {
 public:
  Reportes() { plat::record_message_boxes(true); }
  ~Reportes() { plat::record_message_boxes(false); }
  // The expression texts reported since the last call, in order.
  std::vector<std::string> exprs() {
    std::vector<std::string> out;
    for (const auto& box : plat::take_recorded_message_boxes()) {
      if (box.caption != "Assert com32x64") continue;
      auto at = box.text.find("\n\nExpr: ");
      out.push_back(at == std::string::npos ? box.text : box.text.substr(at + 8));
    }
    return out;
  }
};

using Exprs = std::vector<std::string>;

// The objects left in a namespace.
template <typename Namespace>
std::vector<std::string> objetos(const Namespace& ns) {
  return ns.objects();
}

}  // namespace cx_test
