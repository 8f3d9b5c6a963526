// parabrig's command line: splitting, the client window number and the line
// rebuilt from an argument vector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parabrig.h"

namespace {

std::vector<std::string> divide(const std::string& linea) {
  std::vector<char> buf(linea.begin(), linea.end());
  buf.push_back(0);
  char* args[parabrig_MAX_ARGUMENTOS] = {};
  const int n = parabrig_divide_linea(buf.data(), args);
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(args[i]);
  return v;
}

TEST(ParabrigLinea, SplitsAtBlanksAndQuotes) {
  const struct {
    const char* linea;
    std::vector<std::string> args;
  } casos[] = {
      {"", {}},
      {"   \t ", {}},
      {"lib.dll", {"lib.dll"}},
      {"  lib.dll   svc\t\t123  ", {"lib.dll", "svc", "123"}},
      {"\"C:\\Program Files\\p.dll\" svc 5", {"C:\\Program Files\\p.dll", "svc", "5"}},
      {"a b c d e", {"a", "b", "c"}},                  // a fourth argument is ignored
      {"\"a b\"c d", {"a b", "c", "d"}},               // a quoted argument ends at its quote
      {"ab\"c d\" e", {"ab", "c d", "e"}},             // a quote after an argument opens the next
      {"\"\" a \"\" b", {"a", "b"}},                   // empty quoted arguments count for nothing
      {"a \"b c", {"a", "b c"}},                       // an unclosed quote runs to the end
      {"a \"\"", {"a"}},
  };
  for (const auto& c : casos) EXPECT_EQ(divide(c.linea), c.args) << c.linea;
}

TEST(ParabrigLinea, ClientWindowNumber) {
  const struct {
    const char* arg;
    std::uint32_t v;
  } casos[] = {
      {"123", 123}, {"0", 0}, {"4294967295", 4294967295u}, {"12a", 0}, {"-5", 0},
      {" 7", 0},    {"", 0},  {"007", 7},
  };
  for (const auto& c : casos) EXPECT_EQ(parabrig_lee_hwnd(c.arg), c.v) << c.arg;
  EXPECT_EQ(parabrig_lee_hwnd(nullptr), 0u);
}

TEST(ParabrigLinea, ArgumentVectorRoundTrips) {
  const std::vector<std::vector<std::string>> casos = {
      {"/tmp/lib.so", "svc", "77"},
      {"/tmp/carpeta con blancos/lib.so", "svc", "77"},
      {"lib.so", "servicio\tcon tab", "1"},
  };
  for (const auto& args : casos) {
    const std::string linea = parabrig_une_argumentos(args);
    EXPECT_EQ(divide(linea), args) << linea;
  }
  EXPECT_EQ(parabrig_une_argumentos({"a b", "c"}), "\"a b\" c");
}

}  // namespace
