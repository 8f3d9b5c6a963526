// The command line before routing: the switch character, the environment
// words and the pre-scan for -., -.. and -h.
#include <cctype>

#include "driver.h"
#include "platform/env.h"
#include "skern/diagnostics.h"

namespace skern::driver {

char switch_char() {
  auto value = plat::get_env("SWITCHAR");
  if (value && !value->empty()) return (*value)[0];
  return '-';
}

std::vector<std::string> split_words(std::string_view value) {
  return split_any(value, " \t");
}

// Inserts the words of one variable directly after the program name.
static void insert_words_of(const char* variable, std::vector<std::string>& args) {
  auto value = plat::get_env(variable);
  if (!value) return;
  std::vector<std::string> words = split_words(*value);
  args.insert(args.begin(), words.begin(), words.end());
}

void insert_environment_words(std::vector<std::string>& args) {
  insert_words_of("TALMOND", args);
  insert_words_of("SKERN", args);  // inserted last, so its words come first
}

bool parse_mask_number(std::string_view text, std::uint32_t& value) {
  bool hex = text.find_first_of("xX") != std::string_view::npos;
  if (hex) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
      text.remove_prefix(2);
    else if (!text.empty() && (text[0] == 'x' || text[0] == 'X'))
      text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && std::isxdigit(static_cast<unsigned char>(c)))
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (v > 0xFFFFFFFFull) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

PrescanResult prescan(const std::vector<std::string>& args, DriverState& st) {
  PrescanResult result;
  for (const std::string& a : args) {
    if (a.size() < 2 || a[0] != st.sw) continue;
    if (a.size() == 2 && a[1] == '?') {
      // Help is given before the settings are read, so that it does not
      // depend on a readable settings file.
      result.show_usage = true;
      return result;
    }
    if (a[1] == '.') {
      bool override = a.size() > 2 && a[2] == '.';
      std::uint32_t n = 0;
      if (!parse_mask_number(std::string_view(a).substr(override ? 3 : 2), n)) {
        skern::issue(skern::Msg::U17, {a});
        continue;
      }
      (override ? st.OverrideMask : st.DiagnosticsMask) |= n;
    } else if (std::tolower(static_cast<unsigned char>(a[1])) == 'h' &&
               a.find(')') == std::string::npos) {
      std::string name = a.substr(2);
      if (name.empty()) {
        result.show_usage = true;
        return result;
      }
      result.settings_name = skern::settings_file_name(name);
    }
  }
  return result;
}

}  // namespace skern::driver
