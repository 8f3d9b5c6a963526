// UTF-8 / UTF-16 conversions of paths and command lines.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "textou.h"

using namespace druv;

namespace {

TEST(Texts, Utf8AndUtf16BothWays) {
  struct Caso {
    std::string utf8;
    std::u16string utf16;
    std::string vuelta;  // utf8_de_utf16(utf16)
  };
  const Caso casos[] = {
      {"", u"", ""},
      {"Ingles", u"Ingles", "Ingles"},
      {"Título ñ €", u"Título ñ €", "Título ñ €"},
      {"\xF0\x9F\x93\xA6", u"\U0001F4E6", "\xF0\x9F\x93\xA6"},    // outside the BMP
      {"a\xFF" "b", u"a\u00FF" "b", "a\xC3\xBF" "b"},               // stray byte: Latin-1
      {"\xC3", u"\u00C3", "\xC3\x83"},                               // cut sequence
      {"\xE0\x80\xAF", u"\u00E0\u0080\u00AF", "\xC3\xA0\xC2\x80\xC2\xAF"},  // overlong
      {"\xED\xA0\x80", u"\u00ED\u00A0\u0080", "\xC3\xAD\xC2\xA0\xC2\x80"},  // encoded surrogate
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(utf16_de_utf8(k.utf8), k.utf16) << k.utf8;
    EXPECT_EQ(utf8_de_utf16(k.utf16), k.vuelta) << k.utf8;
  }
  EXPECT_EQ(utf8_de_utf16(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // unpaired
  EXPECT_EQ(longitud_u(nullptr), 0u);
  EXPECT_EQ(vista_u(u"abc"), u"abc");
  const char16_t sep = static_cast<char16_t>(plat::path_separator());
  EXPECT_EQ(separadores_plataforma(u"..\\Dlls/x"), std::u16string(u"..") + sep + u"Dlls" + sep + u"x");
}

}  // namespace
