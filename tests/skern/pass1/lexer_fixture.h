// A small harness around the lexer: a module from a string, every message
// that is shown, and the tokens as "kind:text" words.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fatal_stop.h"
#include "file_table.h"
#include "lexer.h"
#include "messages.h"
#include "options.h"

namespace lexer_test {

using namespace skern1;

struct MessageLog : MessageRecordSink {
  std::vector<std::pair<int, std::string>> shown;
  void message_record(int n, std::string_view text) override { shown.emplace_back(n, text); }
  void close_for_fatal() override {}
  std::vector<int> numbers() const {
    std::vector<int> v;
    for (const auto& s : shown) v.push_back(s.first);
    return v;
  }
};

inline const char* kind_name(TokKind k) {
  switch (k) {
    case TokKind::End: return "end";
    case TokKind::EndOfDirective: return "eod";
    case TokKind::Identifier: return "id";
    case TokKind::Number: return "num";
    case TokKind::Char: return "chr";
    case TokKind::WideChar: return "wchr";
    case TokKind::String: return "str";
    case TokKind::WideString: return "wstr";
    case TokKind::Assign: return "asg";
    case TokKind::Operator: return "op";
    default: return "p";
  }
}

class LexerFixture : public ::testing::Test {
 protected:
  LexerFixture() : options(settings, messages) {
    messages.out = Channel{nullptr, &out};
    messages.err = Channel{nullptr, &out};
    messages.sink = &log;
    stop_by_throwing(messages);
  }

  // Starts a module on `text` (kept alive by the fixture), with a final
  // newline added unless `exact`.
  Lexer& start(std::string text, bool cpp = false, LexerHooks* hooks = nullptr,
               bool exact = false) {
    source = std::move(text);
    if (!exact && (source.empty() || source.back() != '\n')) source += '\n';
    FileEntry& f = files.enter(cpp ? "t.cpp" : "t.c");
    f.flags = kFileModule | (cpp ? kFileCpp : 0u);
    lexer = std::make_unique<Lexer>(settings, messages, files, &options, hooks);
    lexer->start_module_text(f, source);
    return *lexer;
  }

  // All tokens of `text` as "kind:text" words joined by blanks.
  std::string words(std::string text, bool cpp = false, LexerHooks* hooks = nullptr,
                    bool exact = false) {
    Lexer& lx = start(std::move(text), cpp, hooks, exact);
    std::string s;
    for (int guard = 0; guard < 100000; ++guard) {
      Token& t = lx.next_token();
      if (t.kind == TokKind::End) break;
      if (!s.empty()) s += ' ';
      s += kind_name(t.kind);
      s += ':';
      s.append(t.text);
    }
    return s;
  }

  Pass1Settings settings;
  MessageLayer messages;
  OptionProcessor options;
  FileTable files;
  MessageLog log;
  std::string out;
  std::string source;
  std::unique_ptr<Lexer> lexer;
};

}  // namespace lexer_test
