// The messages a test's message layer showed, by number and text, collected
// as its record sink.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

struct Shown : skern1::MessageRecordSink {
  std::vector<int> numbers;
  std::vector<std::string> texts;
  void message_record(int n, std::string_view text) override {
    numbers.push_back(n);
    texts.emplace_back(text);
  }
  void close_for_fatal() override {}
  // How often message n was shown.
  int count(int n) const {
    int c = 0;
    for (int x : numbers) c += x == n;
    return c;
  }
};
