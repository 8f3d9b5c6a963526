// Fuzzes the source reader and tokenizer: the input is a module (its first
// byte picks C or C++ and a few flags); directive lines are read to their
// end, "#include" reads the start of the input again as a header (three
// levels at most, 256 bytes each, 16 headers in all) and the identifier M
// expands to a text that names M again once. Every token, of directives
// too, counts against one limit, so a run stays linear in the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_table.h"
#include "fuzz_support.h"
#include "lexer.h"

namespace {

constexpr std::size_t kHeaderBytes = 256;
constexpr int kHeaders = 16;

struct FuzzHooks : skern1::LexerHooks {
  std::string_view text;
  skern1::FileTable* files = nullptr;
  int expansions = 0;
  int headers = 0;
  bool skipping = false;
  std::size_t tokens_left = 0;  // shared with the token loop

  void directive(skern1::Lexer& lx) override {
    std::string first;
    for (int i = 0; tokens_left > 0; ++i) {
      --tokens_left;
      skern1::Token& t = lx.next_raw();
      if (t.kind == skern1::TokKind::EndOfDirective || t.kind == skern1::TokKind::End) break;
      if (i == 0) first.assign(t.text);
    }
    if (first == "if") skipping = !skipping;
    if (first == "include" && lx.depth() < 4 && headers < kHeaders) {
      ++headers;
      skern1::FileEntry& h = files->enter("h" + std::to_string(lx.depth()));
      lx.classify_header(h, skern1::HeaderOrigin{h.name, "", lx.depth() % 2 == 0, false});
      lx.push_file_text(h, text.substr(0, kHeaderBytes));
    }
  }
  bool expand(skern1::Lexer& lx, skern1::Token& t) override {
    if (t.text != "M" || expansions >= 64) return false;
    ++expansions;
    lx.push_text("M ( x ) \"s\" 0x1f /* c */");
    return true;
  }
  bool region_active() override { return !skipping; }
};

}  // namespace

static int fuzz_one(const std::uint8_t* data, std::size_t size) {
  skern1::MessageLayer messages;
  std::string out;
  fuzz_support::quiet_messages(messages, out);
  skern1::Pass1Settings settings;
  skern1::FileTable files;
  unsigned mode = size ? data[0] : 0;
  auto set = [&](skern1::Flag f, unsigned bit) {
    settings.flags[static_cast<int>(f)] = (mode & bit) ? 1 : 0;
  };
  set(skern1::Flag::fnc, 2);
  set(skern1::Flag::ftg, 4);
  set(skern1::Flag::fbc, 8);
  set(skern1::Flag::fzh, 16);
  set(skern1::Flag::fkp, 32);
  settings.dollar_identifiers = (mode & 64) != 0;

  FuzzHooks hooks;
  hooks.text = std::string_view(reinterpret_cast<const char*>(data), size);
  hooks.files = &files;
  skern1::FileEntry& module = files.enter("fuzz.c");
  module.flags = skern1::kFileModule | ((mode & 1) ? skern1::kFileCpp : 0u);
  skern1::Lexer lx(settings, messages, files, nullptr, &hooks);
  lx.start_module_text(module, hooks.text);
  hooks.tokens_left = 4 * size + 1000;
  while (hooks.tokens_left > 0) {
    --hooks.tokens_left;
    if (lx.next_token().kind == skern1::TokKind::End) break;
    fuzz_support::bound(out);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_support::run_until_fatal([&] { return fuzz_one(data, size); });
}
