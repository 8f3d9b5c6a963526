// The configuration block in druvget's image: markers, rooms, defaults and
// what the launcher reads from them.
#include <gtest/gtest.h>

#include <string>

#include "configuracion.h"
#include "marcadores.h"
#include "platform/paths.h"
#include "textou.h"

using namespace druv;

namespace {

std::u16string entrada_completa(Clave c) {
  const char16_t* e = config_entrada(c);
  return std::u16string(e, longitud_u(e));
}

TEST(ConfigBlock, EntriesHaveTheirMarkersRoomAndDefaults) {
  struct Caso {
    Clave clave;
    std::u16string valor;  // the room's contents
  };
  const std::u16string blancos169(169, u' ');
  // The default library folder is written with the platform's separator.
  const std::u16string dlls = plat::path_separator() == '/' ? u"../Dlls" : u"..\\Dlls";
  const Caso casos[] = {
      {Clave::version, u"R"},
      {Clave::fecha, u"0x00000000"},
      {Clave::instalador_pregunta_idioma, u"No"},
      {Clave::instalador, u"No"},
      {Clave::idioma, u"0"},
      {Clave::modo, u"0"},
      {Clave::titulo_aplicacion, std::u16string(1, u'\0') + blancos169},
      {Clave::directorio_instalar, std::u16string(1, u'\0') + std::u16string(84, u' ')},
      {Clave::directorio_dlls, dlls + std::u16string(1, u'\0') + std::u16string(52, u' ')},
  };
  for (const Caso& k : casos) {
    std::u16string clave = nombre_clave(k.clave);
    SCOPED_TRACE(utf8_de_utf16(clave));
    ASSERT_EQ(k.valor.size(), ancho_clave(k.clave));
    std::u16string esperada = u">>>" + clave + u">>>" + k.valor + u"<<<" + clave + u"<<<";
    const char16_t* e = config_entrada(k.clave);
    EXPECT_EQ(std::u16string(e, esperada.size()), esperada);
    EXPECT_EQ(e[esperada.size()], u'\0');
    EXPECT_TRUE(marcadores_intactos(e, clave, ancho_clave(k.clave)));
  }
  // What the launcher hands over.
  EXPECT_EQ(entrada_completa(Clave::instalador), u">>>instalador>>>No<<<instalador<<<");
  EXPECT_EQ(std::u16string(config_desde_valor(Clave::fecha)), u"0x00000000<<<fecha<<<");
  EXPECT_EQ(config_caracter(Clave::version), u'R');
  EXPECT_EQ(config_caracter(Clave::idioma), u'0');
  EXPECT_EQ(config_valor_texto(Clave::directorio_dlls), dlls);
  EXPECT_EQ(config_valor_texto(Clave::titulo_aplicacion), u"");
}

// A text entry rewritten as a rewriting tool would: the value followed by
// its terminator and blanks, or filling the room without terminator.
TEST(ConfigBlock, TextValueMustFitWithItsTerminator) {
  struct Caso {
    std::size_t largo;
    bool terminado;
    bool estropea_marcador;
    bool cabe;
  };
  const Caso casos[] = {
      {0, true, false, true},     {169, true, false, true}, {170, false, false, false},
      {12, true, true, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.largo);
    std::u16string valor(k.largo, u'x');
    std::u16string sala = valor;
    if (k.terminado) sala += u'\0';
    sala.resize(170, u' ');
    std::u16string e = u">>>titulo_aplicacion>>>" + sala + u"<<<titulo_aplicacion<<<";
    if (k.estropea_marcador) e[e.size() - 2] = u'X';
    e += u'\0';
    std::u16string leido = valor_texto_entrada(e.c_str(), u"titulo_aplicacion", 170);
    EXPECT_EQ(leido, k.cabe ? valor : u"");
  }
}

}  // namespace
