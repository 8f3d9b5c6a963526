// How tests observe the fatal stop of the message layer: its terminate hook
// must not return, so the tests' hook records the status and throws
// FatalStop, which the test (or the fuzz target) catches where the run
// would have ended.
#pragma once

#include <vector>

#include "messages.h"

struct FatalStop {
  int status;
};

// Records each fatal status in `exits` (when given) and throws FatalStop.
inline void stop_by_throwing(skern1::MessageLayer& m, std::vector<int>* exits = nullptr) {
  m.terminate = [exits](int status) {
    if (exits) exits->push_back(status);
    throw FatalStop{status};
  };
}
