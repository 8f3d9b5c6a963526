// The compiled-in data: languages, message tables, file-list blocks and
// pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lista_biblioteca.h"
#include "lista_ficheros.h"
#include "lista_lanzador.h"
#include "platform/paths.h"
#include "progcomp.h"
#include "textou.h"

using namespace druv;

namespace {

TEST(Languages, IdentifiersAndCatalogueOrder) {
  EXPECT_EQ(std::u16string(nombre_idioma(0)), u"Castellano");
  EXPECT_EQ(std::u16string(nombre_idioma(8)), u"Ingles");
  EXPECT_EQ(std::u16string(nombre_idioma(19)), u"Hondurenyo");
  EXPECT_EQ(std::u16string(nombre_idioma(37)), u"Holandes");
  EXPECT_EQ(nombre_idioma(38), nullptr);
  EXPECT_EQ(nombre_idioma(-1), nullptr);
  const druv_idioma primeros[] = {0, 1, 5, 2, 3, 4, 6, 7};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(idioma_en_catalogo(s), primeros[s]) << s;
  for (int s = 6; s < DRUV_NUM_IDIOMAS; ++s) EXPECT_EQ(idioma_en_catalogo(s), s);
  for (druv_idioma i = 0; i < DRUV_NUM_IDIOMAS; ++i) EXPECT_EQ(idioma_en_catalogo(slot_catalogo(i)), i);
  EXPECT_EQ(slot_catalogo(38), -1);
}

std::u16string en(const druv_tabla_mensajes* t, druv_idioma i) {
  return t->textos[slot_catalogo(i)];
}

TEST(MessageTables, TextsPrefixesAndFallbacks) {
  struct Caso {
    const druv_tabla_mensajes* (*tabla)();
    const char16_t* prefijo;
    const char16_t* es;
    const char16_t* en;
  };
  const Caso casos[] = {
      {tabla_83376, u"<83376>", u"<83376>Gestor de descargas de Druv", u"<83376>Druv download manager"},
      {tabla_123227, u"<123227>", u"<123227>Instalar", u"<123227>Install"},
      {tabla_123228, u"<123228>", u"<123228>Instalar automáticamente después de descargar.",
       u"<123228>Install automatically after downloading."},
      {tabla_123231, u"<123231>", u"<123231>Iniciar descarga", u"<123231>Begin download"},
      {tabla_74694, u"<74694>", u"<74694>Cancelar", u"<74694>Cancel"},
      {tabla_54002, u"<54002>", u"<54002>Druv 2019 (Castellano)", u"<54002>Druv 2019 (English)"},
      {tabla_123229, u"<123229>",
       u"<123229>Se ha interrumpido la descarga de los programas de Druv. Si lanza de nuevo el "
       u"gestor de descargas, se continuará descargando el resto de la aplicación.",
       u"<123229>The download of Druv programs has been interrupted. If you relaunch the download "
       u"manager, it will continue downloading the rest of the application."},
      {tabla_123230, u"<123230>",
       u"<123230>Se ha completado la descarga de los programas de Druv. Ahora puede realizar la "
       u"instalación de las aplicaciones que desee, de forma manual.",
       u"<123230>The download of Druv programs has been completed. Now you can carry out the "
       u"manual installation of the applications you wish to install."},
      {tabla_83377, u"<83377>", nullptr, nullptr},
  };
  for (const Caso& k : casos) {
    const druv_tabla_mensajes* t = k.tabla();
    SCOPED_TRACE(utf8_de_utf16(k.prefijo));
    EXPECT_TRUE(t->numero == 7 || t->numero == 8);
    EXPECT_EQ(t->fin, nullptr);
    for (int s = 0; s < DRUV_NUM_IDIOMAS; ++s) {
      ASSERT_NE(t->textos[s], nullptr) << s;
      EXPECT_EQ(std::u16string(t->textos[s]).rfind(k.prefijo, 0), 0u) << s;
    }
    if (!k.es) continue;
    EXPECT_EQ(en(t, DRUV_IDIOMA_CASTELLANO), k.es);
    EXPECT_EQ(en(t, DRUV_IDIOMA_INGLES), k.en);
    EXPECT_EQ(en(t, DRUV_IDIOMA_CHILENO), k.es);  // Spanish-speaking edition
    EXPECT_EQ(en(t, DRUV_IDIOMA_ALEMAN), k.en);
  }
  const druv_tabla_mensajes* d = tabla_83377();
  EXPECT_NE(en(d, DRUV_IDIOMA_CASTELLANO).find(u"El usuario podrá interrumpir la descarga"), std::u16string::npos);
  EXPECT_NE(en(d, DRUV_IDIOMA_INGLES).find(u"even if the program has been closed."), std::u16string::npos);
  const druv_tabla_mensajes* ed = tabla_54002();
  EXPECT_EQ(en(ed, DRUV_IDIOMA_BRASILEIRO), u"<54002>Druv 2019 (Brasil)");
  EXPECT_EQ(en(ed, DRUV_IDIOMA_ARGENTINO), u"<54002>Druv 2019 (Argentina)");
  EXPECT_EQ(en(ed, DRUV_IDIOMA_MEXICANO), u"<54002>Druv 2019 (México)");
  EXPECT_EQ(ed->textos[2], en(ed, DRUV_IDIOMA_BRASILEIRO));  // third slot
}

std::uint32_t le(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

TEST(Pictures, BitmapAndIconLayouts) {
  Bloque b = imagen_programa();
  ASSERT_EQ(b.tam, 43254u);
  EXPECT_EQ(b.datos[0], 'B');
  EXPECT_EQ(b.datos[1], 'M');
  EXPECT_EQ(le(b.datos + 2, 4), 43254u);
  EXPECT_EQ(le(b.datos + 10, 4), 54u);       // pixel offset
  EXPECT_EQ(le(b.datos + 14, 4), 40u);       // header size
  EXPECT_EQ(le(b.datos + 18, 4), 120u);      // width
  EXPECT_EQ(le(b.datos + 22, 4), 120u);      // height
  EXPECT_EQ(le(b.datos + 28, 2), 24u);       // bits per pixel
  EXPECT_EQ(54u + 120u * 360u, b.tam);

  Bloque i = icono_programa();
  ASSERT_EQ(i.tam, 32838u);
  EXPECT_EQ(le(i.datos, 2), 0u);
  EXPECT_EQ(le(i.datos + 2, 2), 1u);
  std::uint32_t n = le(i.datos + 4, 2);
  ASSERT_GE(n, 1u);
  std::uint32_t fin = 6 + 16 * n;
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint8_t* e = i.datos + 6 + 16 * k;
    std::uint32_t lado = e[0], tam = le(e + 8, 4), desde = le(e + 12, 4);
    EXPECT_EQ(desde, fin) << k;  // images follow one another
    const std::uint8_t* h = i.datos + desde;
    EXPECT_EQ(le(h, 4), 40u);
    EXPECT_EQ(le(h + 4, 4), lado);
    EXPECT_EQ(le(h + 8, 4), 2 * lado);  // colour and mask
    fin += tam;
  }
  EXPECT_EQ(fin, i.tam);
}

struct ListaLeida {
  std::string abre, cierra;
  std::vector<std::uint32_t> fechas;
  std::vector<std::string> nombres;
  std::size_t fin = 0;
};

ListaLeida lee_lista(Bloque b) {
  ListaLeida r;
  std::size_t p = 0;
  auto cadena = [&] {
    std::uint32_t n = le(b.datos + p, 2);
    std::string s(reinterpret_cast<const char*>(b.datos + p + 2), n);
    p += 2 + n;
    return s;
  };
  r.abre = cadena();
  std::uint32_t k = le(b.datos + p, 4);
  p += 4;
  for (std::uint32_t i = 0; i < k; ++i, p += 4) r.fechas.push_back(le(b.datos + p, 4));
  for (std::uint32_t i = 0; i < k; ++i) r.nombres.push_back(cadena());
  r.cierra = cadena();
  r.fin = p;
  return r;
}

TEST(FileList, BothCopiesListTheSameFilesAndDifferInDates) {
  ListaLeida l = lee_lista(lista_ficheros_lanzador());
  ListaLeida b = lee_lista(lista_ficheros_biblioteca());
  for (const ListaLeida* x : {&l, &b}) {
    EXPECT_EQ(x->abre, ">>>>>druvget>>>>>");
    EXPECT_EQ(x->cierra, "<<<<<druvget<<<<<");
    EXPECT_EQ(x->fechas.size(), 130u);
    EXPECT_EQ(x->fin, 2354u);
  }
  EXPECT_EQ(l.nombres, b.nombres);
  EXPECT_EQ(l.nombres.front(), "druvget.exe");
  for (std::size_t i = 0; i < 130; ++i) {
    EXPECT_EQ(b.fechas[i], 0xFFFFFFFFu) << i;
    EXPECT_NE(l.fechas[i], 0xFFFFFFFFu) << i;
  }
}

}  // namespace
