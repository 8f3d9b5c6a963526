// Tests of the stand-in host's text helpers, answers file, file list and
// SHA-256.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "guion.h"
#include "lista.h"
#include "sha256.h"
#include "texto.h"

namespace {

using druvhost::FicheroVersion;

TEST(Texto, Utf16RoundTripAndLoneSurrogates) {
  struct Case {
    std::u16string u16;
    std::string utf8;
  } cases[] = {{u"", ""},
               {u"Ingles", "Ingles"},
               {u"instalación", "instalaci\xC3\xB3n"},
               {u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
               {u"\U0001F600", "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    EXPECT_EQ(druvhost::a_utf8(c.u16), c.utf8);
    EXPECT_EQ(druvhost::desde_utf8(c.utf8), c.u16);
  }
  const char16_t solo[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(druvhost::a_utf8(solo), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(druvhost::a_utf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(Texto, InvalidUtf8BytesAreLatin1) {
  // A lone continuation byte, an overlong form, a truncated sequence and
  // an encoded surrogate each decode byte by byte.
  struct Case {
    std::string bytes;
    std::u16string texto;
  } cases[] = {{"Espa\xF1ol", u"Espa\u00F1ol"},
               {"\x80x", u"\u0080x"},
               {"\xC0\xAF", u"\u00C0\u00AF"},
               {"\xE4\xB8", u"\u00E4\u00B8"},
               {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"}};
  for (const Case& c : cases) EXPECT_EQ(druvhost::desde_utf8(c.bytes), c.texto);
}

TEST(Texto, LinesOfATextFile) {
  struct Case {
    std::string bytes;
    std::vector<std::u16string> lineas;
  } cases[] = {
      {"", {}},
      {"Ingles\n", {u"Ingles"}},
      {"Ingles\r\nCastellano\r\n", {u"Ingles", u"Castellano"}},
      {"\xEF\xBB\xBFIngles\nFrances", {u"Ingles", u"Frances"}},
      {"a\n\nb\n", {u"a", u"", u"b"}},
      {"a\rb\n", {u"a\rb"}},  // a CR alone is not a line end
      {"x\r", {u"x\r"}},      // nor a CR at the very end without LF
  };
  for (const Case& c : cases) EXPECT_EQ(druvhost::lineas_de_texto(c.bytes), c.lineas) << c.bytes;
}

TEST(Texto, QuotingAndMessageNumbers) {
  EXPECT_EQ(druvhost::entre_comillas("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\x01\"");
  struct Case {
    std::u16string texto, sin;
  } cases[] = {{u"<123227>Install", u"Install"}, {u"<54002>", u""},
               {u"Install", u"Install"},         {u"<x>Install", u"<x>Install"},
               {u"<>a", u"<>a"},                 {u"<123", u"<123"}};
  for (const Case& c : cases) EXPECT_EQ(druvhost::sin_numero_de_mensaje(c.texto), c.sin);
}

TEST(Guion, KeyValueLines) {
  std::map<std::string, std::string> v;
  std::string error;
  ASSERT_TRUE(druvhost::lee_guion("# answers\r\nlanguage = Ingles\r\n\ndialog=accept\n"
                                  "folder=/tmp/a b=c\ninstall=\n",
                                  v, &error))
      << error;
  EXPECT_EQ(v["language"], "Ingles");
  EXPECT_EQ(v["dialog"], "accept");
  EXPECT_EQ(v["folder"], "/tmp/a b=c");
  EXPECT_EQ(v.count("install"), 1u);
  EXPECT_EQ(v["install"], "");
  for (const char* malo : {"language Ingles\n", "=x\n", "a=1\n  \nnokey\n"}) {
    std::map<std::string, std::string> w;
    EXPECT_FALSE(druvhost::lee_guion(malo, w, &error)) << malo;
    EXPECT_NE(error.find("line"), std::string::npos);
  }
}

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string datos, hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    druvhost::Sha256 h;
    h.anade(c.datos.data(), c.datos.size());
    EXPECT_EQ(h.hex(), c.hex);
    // The same bytes in uneven pieces.
    druvhost::Sha256 p;
    for (std::size_t i = 0; i < c.datos.size(); i += 7)
      p.anade(c.datos.data() + i, std::min<std::size_t>(7, c.datos.size() - i));
    EXPECT_EQ(p.hex(), c.hex);
  }
}

const std::string kSha(64, 'a');

TEST(Lista, ReadsEntries) {
  std::vector<FicheroVersion> f;
  std::string error;
  ASSERT_TRUE(druvhost::lee_lista("# list\r\n" + kSha + " 12 x Setup/Druv_2019_English\r\n\n" +
                                      kSha + "\t0  -  datos/con blancos.dat\n",
                                  f, &error))
      << error;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].tamanyo, 12);
  EXPECT_TRUE(f[0].ejecutable);
  EXPECT_EQ(f[0].ruta, "Setup/Druv_2019_English");
  EXPECT_FALSE(f[1].ejecutable);
  EXPECT_EQ(f[1].tamanyo, 0);
  EXPECT_EQ(f[1].ruta, "datos/con blancos.dat");
}

TEST(Lista, RejectsMalformedAndUnsafeEntries) {
  struct Case {
    std::string texto;
    const char* motivo;
  } cases[] = {
      {"", "no files"},
      {"# only a comment\n", "no files"},
      {"abc 1 - a\n", "SHA-256"},
      {std::string(64, 'G') + " 1 - a\n", "SHA-256"},
      {std::string(64, 'A') + " 1 - a\n", "SHA-256"},  // lower-case hex only
      {kSha + " -1 - a\n", "size"},
      {kSha + " 99999999999999 - a\n", "size"},
      {kSha + " 1 y a\n", "x or -"},
      {kSha + " 1 -\n", "path"},
      {kSha + " 1 - /etc/passwd\n", "path"},
      {kSha + " 1 - ../fuera\n", "path"},
      {kSha + " 1 - a/../../fuera\n", "path"},
      {kSha + " 1 - a/./b\n", "path"},
      {kSha + " 1 - a//b\n", "path"},
      {kSha + " 1 - a\\b\n", "path"},
      {kSha + " 1 - c:x\n", "path"},
      {kSha + " 1 - carpeta/\n", "path"},
      {kSha + " 1 - a\x01" "b\n", "path"},
      {kSha + " 1 - a\n" + kSha + " 2 - a\n", "twice"},
  };
  for (const Case& c : cases) {
    std::vector<FicheroVersion> f;
    std::string error;
    EXPECT_FALSE(druvhost::lee_lista(c.texto, f, &error)) << c.texto;
    EXPECT_NE(error.find(c.motivo), std::string::npos) << c.texto << " -> " << error;
    EXPECT_TRUE(f.empty());
  }
}

}  // namespace
