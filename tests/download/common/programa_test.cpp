// The file-list reader and the `programa` record, against the test host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakehost.h"
#include "host.h"
#include "lista_biblioteca.h"
#include "lista_lanzador.h"
#include "programa.h"
#include "textou.h"

using namespace druv;
using druvtest::FakeHost;

namespace {

// A file-list block from its parts.
std::vector<std::uint8_t> bloque(const std::string& abre, const std::vector<std::uint32_t>& fechas,
                                 const std::vector<std::string>& nombres, const std::string& cierra) {
  std::vector<std::uint8_t> b;
  auto u = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto cad = [&](const std::string& s) {
    u(static_cast<std::uint32_t>(s.size()), 2);
    b.insert(b.end(), s.begin(), s.end());
  };
  cad(abre);
  u(static_cast<std::uint32_t>(fechas.size()), 4);
  for (auto f : fechas) u(f, 4);
  for (auto& n : nombres) cad(n);
  cad(cierra);
  return b;
}

struct ProgramaTest : ::testing::Test {
  FakeHost h;
  void SetUp() override { h.instala(); }
  void TearDown() override { EXPECT_EQ(h.vivos, 0) << "host objects left unreleased"; }
};

TEST_F(ProgramaTest, ReadsTheFileList) {
  auto b = bloque(">>>>>prog>>>>>", {10, 0xFFFFFFFF}, {"a.exe", "b.dll"}, "<<<<<prog<<<<<");
  druv_cjt_cadenas* nombres = nullptr;
  druv_arr_ulong* fechas = nullptr;
  ASSERT_EQ(programa_lee_lista_ficheros({b.data(), b.size()}, &nombres, &fechas), CIERTO);
  auto& t = host();
  ASSERT_EQ(t.cjtcad_num(nombres), 2u);
  EXPECT_STREQ(t.cjtcad_dato(nombres, 0), "a.exe");
  EXPECT_STREQ(t.cjtcad_dato(nombres, 1), "b.dll");
  ASSERT_EQ(t.arrulong_num(fechas), 2u);
  EXPECT_EQ(t.arrulong_dato(fechas, 0), 10u);
  EXPECT_EQ(t.arrulong_dato(fechas, 1), 0xFFFFFFFFu);
  t.cjtcad_destruye(&nombres);
  t.arrulong_destruye(&fechas);

  auto vacio = bloque(">>>>>x>>>>>", {}, {}, "<<<<<x<<<<<");
  ASSERT_EQ(programa_lee_lista_ficheros({vacio.data(), vacio.size()}, &nombres, &fechas), CIERTO);
  EXPECT_EQ(t.cjtcad_num(nombres), 0u);
  EXPECT_EQ(t.arrulong_num(fechas), 0u);
  EXPECT_NE(nombres, nullptr);
  EXPECT_NE(fechas, nullptr);
  t.cjtcad_destruye(&nombres);
  t.arrulong_destruye(&fechas);

  // The compiled-in block.
  ASSERT_EQ(programa_lee_lista_ficheros(lista_ficheros_lanzador(), &nombres, &fechas), CIERTO);
  EXPECT_EQ(t.cjtcad_num(nombres), 130u);
  EXPECT_EQ(t.arrulong_num(fechas), 130u);
  t.cjtcad_destruye(&nombres);
  t.arrulong_destruye(&fechas);
  EXPECT_TRUE(h.errores.empty());
}

TEST_F(ProgramaTest, BadFileListsEndInTheirInternalError) {
  auto bueno = bloque(">>>>>p>>>>>", {1, 2}, {"a", "b"}, "<<<<<p<<<<<");
  auto truncado = [&](std::size_t n) { return std::vector<std::uint8_t>(bueno.begin(), bueno.begin() + n); };
  struct Caso {
    const char* que;
    std::vector<std::uint8_t> b;
    const char* error;
  };
  const Caso casos[] = {
      {"empty", {}, "cad_es_subcadena_inicial(bloque, \">>>>>\") == CIERTO"},
      {"opening starts wrong", bloque(">>>>p>>>>>", {}, {}, "<<<<<p<<<<<"),
       "cad_es_subcadena_inicial(bloque, \">>>>>\") == CIERTO"},
      {"opening ends wrong", bloque(">>>>>p>>>>", {}, {}, "<<<<<p<<<<<"),
       "cad_es_subcadena_final(bloque, \">>>>>\") == CIERTO"},
      {"closing is an opening", bloque(">>>>>p>>>>>", {}, {}, ">>>>>p>>>>>"),
       "cad_es_subcadena_inicial(bloque, \"<<<<<\") == CIERTO"},
      {"closing ends wrong", bloque(">>>>>p>>>>>", {}, {}, "<<<<<p<<<<"),
       "cad_es_subcadena_final(bloque, \"<<<<<\") == CIERTO"},
      {"cut in the opening mark", truncado(5), "cad_es_subcadena_inicial(bloque, \">>>>>\") == CIERTO"},
      {"cut in the dates", truncado(13 + 4 + 5), "druvsave_lee_arr_ulong(fichmem, &fechas) == CIERTO"},
      {"cut in the names", truncado(13 + 12 + 3 + 1), "druvsave_lee_cadena(fichmem, &nombre) == CIERTO"},
      {"cut in the closing mark", truncado(bueno.size() - 1),
       "cad_es_subcadena_inicial(bloque, \"<<<<<\") == CIERTO"},
      {"closing mark empty", bloque(">>>>>p>>>>>", {}, {}, ""),
       "cad_es_subcadena_inicial(bloque, \"<<<<<\") == CIERTO"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    h.errores.clear();
    druv_cjt_cadenas* nombres = reinterpret_cast<druv_cjt_cadenas*>(&h);  // must be overwritten
    druv_arr_ulong* fechas = reinterpret_cast<druv_arr_ulong*>(&h);
    EXPECT_EQ(programa_lee_lista_ficheros({k.b.data(), k.b.size()}, &nombres, &fechas), FALSO);
    EXPECT_EQ(nombres, nullptr);
    EXPECT_EQ(fechas, nullptr);
    ASSERT_EQ(h.errores.size(), 1u);
    EXPECT_EQ(h.errores[0], k.error);
  }
  // A date count far beyond the block's end.
  auto enorme = bloque(">>>>>p>>>>>", {}, {}, "<<<<<p<<<<<");
  enorme[13] = enorme[14] = enorme[15] = enorme[16] = 0xFF;
  h.errores.clear();
  druv_cjt_cadenas* n = nullptr;
  druv_arr_ulong* f = nullptr;
  EXPECT_EQ(programa_lee_lista_ficheros({enorme.data(), enorme.size()}, &n, &f), FALSO);
  EXPECT_EQ(h.errores, std::vector<std::string>{"druvsave_lee_arr_ulong(fichmem, &fechas) == CIERTO"});

  h.errores.clear();
  EXPECT_EQ(programa_lee_lista_ficheros({bueno.data(), bueno.size()}, nullptr, &f), FALSO);
  EXPECT_EQ(programa_lee_lista_ficheros({bueno.data(), bueno.size()}, &n, nullptr), FALSO);
  EXPECT_EQ(h.errores, (std::vector<std::string>{"(exes_y_dlls) != NULL", "(fechas) != NULL"}));
}

TEST_F(ProgramaTest, DownloadManagerRecordNamesAndDescription) {
  h.idioma_actual = DRUV_IDIOMA_INGLES;
  programa* p = progcomp_crea_programa_lanzador();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(h.errores.empty());
  EXPECT_STREQ(p->nombre_base, "druvget");
  EXPECT_EQ(vista_u(programa_nombre_idioma(p, DRUV_IDIOMA_INGLES)), u"<83376>Druv download manager");
  EXPECT_EQ(vista_u(programa_nombre_idioma(p, DRUV_IDIOMA_CASTELLANO)), u"<83376>Gestor de descargas de Druv");
  EXPECT_EQ(vista_u(programa_descripcion(p)).substr(0, 26), u"<83377>Allows to download ");
  // Brasileiro (5) is the table's third text, Portugues (2) its fourth.
  EXPECT_EQ(programa_nombre_idioma(p, DRUV_IDIOMA_BRASILEIRO), p->nombre_Brasileiro);
  EXPECT_EQ(vista_u(p->nombre_Brasileiro), vista_u(tabla_83376()->textos[2]));
  EXPECT_EQ(vista_u(p->nombre_Portugues), vista_u(tabla_83376()->textos[3]));
  EXPECT_EQ(p->en_Bulgaro, CIERTO);
  EXPECT_EQ(p->en_Rumano, FALSO);
  EXPECT_EQ(p->es_DLL, FALSO);
  EXPECT_NE(p->imagen, nullptr);
  EXPECT_NE(p->icono, nullptr);
  EXPECT_EQ(host().cjtcad_num(p->exes_y_dlls), 130u);
  EXPECT_NE(host().arrulong_dato(p->fechas, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(h.errores.empty());

  struct Fallo {
    druv_idioma idioma;
    const char* error;
  };
  for (Fallo f : {Fallo{DRUV_IDIOMA_ALEMAN, "programa->en_Aleman == CIERTO"},
                  Fallo{DRUV_IDIOMA_HOLANDES, "programa->en_Holandes == CIERTO"}, Fallo{38, ""},
                  Fallo{-1, ""}}) {
    h.errores.clear();
    EXPECT_EQ(programa_nombre_idioma(p, f.idioma), nullptr);
    EXPECT_EQ(h.errores, std::vector<std::string>{f.error});
  }
  programa_destruye(&p);
  EXPECT_EQ(p, nullptr);

  programa* b = progcomp_crea_programa_biblioteca();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(host().arrulong_dato(b->fechas, 129), 0xFFFFFFFFu);
  programa_destruye(&b);
}

// A message table for the names where one language's text is chosen.
druv_tabla_mensajes g_tabla;
const druv_tabla_mensajes* tabla_prueba() { return &g_tabla; }

druv_bool instala() { return CIERTO; }

TEST_F(ProgramaTest, ValidationReportsTheFirstViolatedCheck) {
  auto base = [] {
    DatosPrograma d;
    d.nombre_base = "prog";
    d.idiomas.en[0] = CIERTO;
    d.getTexto = &tabla_prueba;
    d.descripcion = u"desc";
    return d;
  };
  auto lista = bloque(">>>>>prog>>>>>", {}, {}, "<<<<<prog<<<<<");
  druv_imagen* img = host().recurso_carga_imagen(imagen_programa().datos, imagen_programa().tam);
  ASSERT_NE(img, nullptr);
  struct Caso {
    const char* que;
    std::function<void(DatosPrograma&)> cambia;
    int slot_con_texto;  // language slot whose table text is set to `texto`
    const char16_t* texto;
    bool crea;
    std::string error;
  };
  std::string todos;
  for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i)
    todos += std::string(i ? " || " : "") + "programa->en_" +
             utf8_de_utf16(nombre_idioma(idioma_en_catalogo(i))) + " == CIERTO";
  const Caso casos[] = {
      {"valid", [](DatosPrograma&) {}, -1, nullptr, true, ""},
      {"no language", [](DatosPrograma& d) { d.idiomas.en[0] = FALSO; }, -1, nullptr, false, todos},
      {"no base name", [](DatosPrograma& d) { d.nombre_base = nullptr; }, -1, nullptr, false,
       "(programa->nombre_base) != NULL"},
      {"no table", [](DatosPrograma& d) { d.getTexto = nullptr; }, -1, nullptr, false, "(getTexto) != NULL"},
      {"no description", [](DatosPrograma& d) { d.descripcion = nullptr; }, -1, nullptr, false,
       "(programa->descripcion) != NULL"},
      {"a name missing", [](DatosPrograma&) {}, 1, nullptr, false, "(programa->nombre_Frances) != NULL"},
      {"a name is the base name", [](DatosPrograma&) {}, 4, u"PROG", false,
       "widestr_cadenas_iguales_may_o_min(nombre_base_u, programa->nombre_Catalan) == FALSO"},
      {"user without library", [](DatosPrograma& d) { d.programa_que_lo_usa = "otro"; }, -1, nullptr,
       true, "programa_que_lo_usa == NULL"},
      {"install function without library", [](DatosPrograma& d) { d.fncptr_instala_dll = &instala; },
       -1, nullptr, false, "programa->fncptr_instala_dll == NULL"},
      {"query function without library",
       [](DatosPrograma& d) { d.fncptr_se_ha_instalado_dll = &instala; }, -1, nullptr, false,
       "programa->fncptr_se_ha_instalado_dll == NULL"},
      {"library without user", [](DatosPrograma& d) { d.es_DLL = CIERTO; }, -1, nullptr, false,
       "(programa->programa_que_lo_usa) != NULL"},
      {"library with user", [](DatosPrograma& d) { d.es_DLL = CIERTO, d.programa_que_lo_usa = "otro"; },
       -1, nullptr, true, ""},
      {"library with further value",
       [](DatosPrograma& d) { d.es_DLL = CIERTO, d.programa_que_lo_usa = "otro", d.valor_adicional = 5; },
       -1, nullptr, false, "programa->es_DLL == FALSO"},
      {"no picture", [](DatosPrograma& d) { d.imagen = nullptr; }, -1, nullptr, false,
       "(programa->imagen) != NULL"},
      {"no icon", [](DatosPrograma& d) { d.icono = nullptr; }, -1, nullptr, false,
       "(programa->icono) != NULL"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    g_tabla = {};
    for (int s = 0; s < DRUV_NUM_IDIOMAS; ++s) g_tabla.textos[s] = u"<1>Nombre";
    if (k.slot_con_texto >= 0) g_tabla.textos[k.slot_con_texto] = k.texto;
    DatosPrograma d = base();
    d.imagen = img, d.icono = img;
    d.lista_ficheros = {lista.data(), lista.size()};
    k.cambia(d);
    h.errores.clear();
    programa* p = programa_crea(d);
    EXPECT_EQ(p != nullptr, k.crea);
    if (k.error.empty()) EXPECT_TRUE(h.errores.empty());
    else ASSERT_EQ(h.errores, std::vector<std::string>{k.error});
    if (p) {
      EXPECT_EQ(p->programa_que_lo_usa != nullptr, d.es_DLL == CIERTO);
      h.errores.clear();
      programa_destruye(&p);
      EXPECT_EQ(p, nullptr);
      EXPECT_TRUE(h.errores.empty());
    }
  }
  host().imagen_destruye(&img);

  h.errores.clear();
  EXPECT_EQ(programa_descripcion(nullptr), nullptr);
  programa* nulo = nullptr;
  programa_destruye(&nulo);
  EXPECT_EQ(h.errores, (std::vector<std::string>{"(programa) != NULL", "(programa) != NULL"}));
}

}  // namespace
