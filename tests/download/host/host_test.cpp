// Tests of the stand-in host library through its C interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "druvhost/druvhost.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "servidor_prueba.h"
#include "sha256.h"
#include "texto.h"

namespace fs = std::filesystem;

namespace {

// POSIX file names and permission bits (Windows has neither).
const bool kPosix = plat::path_separator() == '/';

std::u16string u(const std::string& s) { return druvhost::desde_utf8(s); }

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void le16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::string cadena(const std::string& t) {
  std::string b;
  le16(b, static_cast<unsigned>(t.size()));
  return b + t;
}

TEST(HostLector, ReadsTheBlockInOrderAndStopsAtItsEnd) {
  std::string bloque = cadena(">>>>>druvget>>>>>");
  le32(bloque, 2);
  le32(bloque, 0x5E0B1234);
  le32(bloque, 0xFFFFFFFF);
  bloque += cadena("druvget") + cadena("libdruvdl.so") + cadena("<<<<<druvget<<<<<");
  const auto* p = reinterpret_cast<const uint8_t*>(bloque.data());

  druv_lector* l = druvsave_fichmem_para_lectura(p, bloque.size());
  char* c = nullptr;
  druv_arr_ulong* arr = nullptr;
  ASSERT_TRUE(druvsave_lee_cadena(l, &c));
  EXPECT_STREQ(c, ">>>>>druvget>>>>>");
  cad_destruye(&c);
  EXPECT_EQ(c, nullptr);
  ASSERT_TRUE(druvsave_lee_arr_ulong(l, &arr));
  ASSERT_EQ(arrulong_num(arr), 2u);
  EXPECT_EQ(arrulong_dato(arr, 0), 0x5E0B1234u);
  EXPECT_EQ(arrulong_dato(arr, 1), 0xFFFFFFFFu);
  arrulong_destruye(&arr);
  for (const char* esperado : {"druvget", "libdruvdl.so", "<<<<<druvget<<<<<"}) {
    ASSERT_TRUE(druvsave_lee_cadena(l, &c));
    EXPECT_STREQ(c, esperado);
    cad_destruye(&c);
  }
  // At the end: nothing more, and the outputs are cleared.
  c = reinterpret_cast<char*>(1);
  EXPECT_FALSE(druvsave_lee_cadena(l, &c));
  EXPECT_EQ(c, nullptr);
  druvsave_cierra_fichmem_para_lectura(&l);
  EXPECT_EQ(l, nullptr);

  // Truncated blocks and a count far beyond the bytes left.
  struct Case {
    std::string bytes;
    bool es_cadena;
  } cases[] = {{"", true},           {"\x05", true},    {std::string("\x05\x00" "abc", 5), true},
               {"", false},          {"\x01\x00", false},
               {std::string("\x02\x00\x00\x00" "abcd", 8), false},
               {std::string("\xFF\xFF\xFF\x7F" "abcd", 8), false}};
  for (const Case& k : cases) {
    druv_lector* m = druvsave_fichmem_para_lectura(reinterpret_cast<const uint8_t*>(k.bytes.data()),
                                                   k.bytes.size());
    if (k.es_cadena) {
      EXPECT_FALSE(druvsave_lee_cadena(m, &c));
      EXPECT_EQ(c, nullptr);
    } else {
      EXPECT_FALSE(druvsave_lee_arr_ulong(m, &arr));
      EXPECT_EQ(arr, nullptr);
    }
    druvsave_cierra_fichmem_para_lectura(&m);
  }
}

// A bottom-up Windows bitmap file of the given size and depth.
std::string bmp(int ancho, int alto, int bits) {
  int fila = ((ancho * bits + 31) / 32) * 4;
  std::string b = "BM";
  le32(b, static_cast<std::uint32_t>(54 + fila * alto));
  le32(b, 0);
  le32(b, 54);
  le32(b, 40);
  le32(b, static_cast<std::uint32_t>(ancho));
  le32(b, static_cast<std::uint32_t>(alto));
  le16(b, 1);
  le16(b, static_cast<unsigned>(bits));
  le32(b, 0);
  le32(b, static_cast<std::uint32_t>(fila * alto));
  for (int i = 0; i < 4; ++i) le32(b, 0);
  b.append(static_cast<std::size_t>(fila * alto), '\x7F');
  return b;
}

TEST(HostImagenes, LoadsBitmapsAndIconsAndRefusesOtherBytes) {
  std::string buena = bmp(120, 120, 24);
  ASSERT_EQ(buena.size(), 43254u);  // the size of the download manager's picture
  druv_imagen* img = recurso_carga_imagen(reinterpret_cast<const uint8_t*>(buena.data()), buena.size());
  ASSERT_NE(img, nullptr);
  druv_imagen* copia = imagen_copia(img);
  ASSERT_NE(copia, nullptr);
  imagen_destruye(&img);
  imagen_destruye(&copia);
  EXPECT_EQ(copia, nullptr);

  std::string corta = buena.substr(0, buena.size() - 1);
  std::string sin_bm = buena;
  sin_bm[0] = 'X';
  std::string tam_falso = buena + "extra";
  std::string bits_malos = buena;
  bits_malos[28] = 7;
  for (const std::string* b : {&corta, &sin_bm, &tam_falso, &bits_malos})
    EXPECT_EQ(recurso_carga_imagen(reinterpret_cast<const uint8_t*>(b->data()), b->size()), nullptr);

  // An icon image: header with double height, 32-bit colour, 1-bit mask.
  std::string icono;
  le32(icono, 40);
  le32(icono, 32);
  le32(icono, 64);
  le16(icono, 1);
  le16(icono, 32);
  for (int i = 0; i < 6; ++i) le32(icono, 0);
  icono.append(32 * 32 * 4 + 32 * 4, '\0');
  druv_imagen* ico = recurso_carga_icono(reinterpret_cast<const uint8_t*>(icono.data()), icono.size());
  EXPECT_NE(ico, nullptr);
  imagen_destruye(&ico);
  std::string sin_mascara = icono.substr(0, icono.size() - 1);
  EXPECT_EQ(recurso_carga_icono(reinterpret_cast<const uint8_t*>(sin_mascara.data()), sin_mascara.size()),
            nullptr);
  EXPECT_EQ(recurso_carga_icono(reinterpret_cast<const uint8_t*>(buena.data()), buena.size()), nullptr);

  // An icon file: a directory whose entries must each lie in the bytes.
  auto fichero_icono = [&](std::uint32_t tam, std::uint32_t desde) {
    std::string f;
    le16(f, 0), le16(f, 1), le16(f, 1);
    f += std::string("\x20\x20\0\0", 4);
    le16(f, 1), le16(f, 32), le32(f, tam), le32(f, desde);
    return f + icono;
  };
  std::string bien = fichero_icono(static_cast<std::uint32_t>(icono.size()), 22);
  ico = recurso_carga_icono(reinterpret_cast<const uint8_t*>(bien.data()), bien.size());
  EXPECT_NE(ico, nullptr);
  imagen_destruye(&ico);
  for (const std::string& mal : {fichero_icono(static_cast<std::uint32_t>(icono.size()) + 1, 22),
                                 fichero_icono(static_cast<std::uint32_t>(icono.size()), 23),
                                 fichero_icono(40, 0xFFFFFFF0u), bien.substr(0, 20)})
    EXPECT_EQ(recurso_carga_icono(reinterpret_cast<const uint8_t*>(mal.data()), mal.size()), nullptr);
  EXPECT_EQ(recurso_carga_imagen(nullptr, 0), nullptr);
}

// A message table whose text in catalogue slot i is "<77>slot i".
std::vector<std::u16string>& textos_prueba() {
  static std::vector<std::u16string> t = [] {
    std::vector<std::u16string> v;
    for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) v.push_back(u("<77>slot " + std::to_string(i)));
    return v;
  }();
  return t;
}
const druv_tabla_mensajes* tabla_prueba() {
  static druv_tabla_mensajes t = [] {
    druv_tabla_mensajes r{};
    r.numero = 7;
    for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) r.textos[i] = textos_prueba()[i].c_str();
    r.fin = nullptr;
    return r;
  }();
  return &t;
}

TEST(HostTextos, LanguagesAndCatalogueSlots) {
  ASSERT_EQ(msidioma_num_idiomas(), 38);
  druv_bool ok = FALSO;
  EXPECT_EQ(msidioma_idioma_por_indice(8, &ok), DRUV_IDIOMA_INGLES);
  EXPECT_EQ(ok, CIERTO);
  EXPECT_EQ(msidioma_idioma_por_indice(38, &ok), -1);
  EXPECT_EQ(ok, FALSO);
  EXPECT_EQ(std::u16string(msidioma_nombre_idioma(DRUV_IDIOMA_HONDURENYO, &ok)), u"Hondurenyo");
  EXPECT_EQ(msidioma_nombre_idioma(99, &ok), nullptr);
  EXPECT_EQ(ok, FALSO);

  struct Case {
    druv_idioma idioma;
    const char* texto;
  } cases[] = {{DRUV_IDIOMA_CASTELLANO, "slot 0"}, {DRUV_IDIOMA_FRANCES, "slot 1"},
               {DRUV_IDIOMA_BRASILEIRO, "slot 2"}, {DRUV_IDIOMA_PORTUGUES, "slot 3"},
               {DRUV_IDIOMA_CATALAN, "slot 4"},    {DRUV_IDIOMA_ITALIANO, "slot 5"},
               {DRUV_IDIOMA_ARGENTINO, "slot 6"},  {DRUV_IDIOMA_INGLES, "slot 8"},
               {DRUV_IDIOMA_HOLANDES, "slot 37"}};
  for (const Case& c : cases) {
    const char16_t* t = textomsgu_obtener_mensaje(tabla_prueba, c.idioma);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(druvhost::a_utf8(t), c.texto) << c.idioma;
  }
  EXPECT_EQ(textomsgu_obtener_mensaje(tabla_prueba, 38), nullptr);
  EXPECT_EQ(textomsgu_obtener_mensaje(tabla_prueba, -1), nullptr);
  EXPECT_EQ(textomsgu_obtener_mensaje(nullptr, 0), nullptr);
  EXPECT_EQ(nousar_original_u(tabla_prueba), tabla_prueba());
}

TEST(HostContenedores, SetsKeepOrderAndRefuseDuplicates) {
  druv_cjt_cadenas* c = cjtcad_crea();
  EXPECT_TRUE(cjtcad_anade(c, "druvget"));
  EXPECT_TRUE(cjtcad_anade(c, "libdruvdl.so"));
  EXPECT_FALSE(cjtcad_anade(c, "druvget"));
  EXPECT_FALSE(cjtcad_anade(c, nullptr));
  druv_cjt_cadenas* copia = cjtcad_copia(c);
  cjtcad_destruye(&c);
  EXPECT_EQ(c, nullptr);
  ASSERT_EQ(cjtcad_num(copia), 2u);
  EXPECT_STREQ(cjtcad_dato(copia, 0), "druvget");
  EXPECT_STREQ(cjtcad_dato(copia, 1), "libdruvdl.so");
  cjtcad_destruye(&copia);

  char16_t* a = widestr_desde_cadena("CAF\xC9");
  EXPECT_EQ(std::u16string(a), u"CAF\u00C9");
  EXPECT_TRUE(widestr_cadenas_iguales_may_o_min(a, u"caf\u00E9"));
  EXPECT_FALSE(widestr_cadenas_iguales_may_o_min(a, u"cafe"));
  EXPECT_FALSE(widestr_cadenas_iguales_may_o_min(a, nullptr));
  widestr_destruye(&a);
  EXPECT_EQ(a, nullptr);
  EXPECT_TRUE(cad_es_subcadena_inicial(">>>>>druvget>>>>>", ">>>>>"));
  EXPECT_FALSE(cad_es_subcadena_final(">>>>>druvget>>>>", ">>>>>"));
  EXPECT_FALSE(cad_es_subcadena_inicial(nullptr, ">"));
}

// A fresh folder per test, with the log of the host's calls in it.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("druvhost_api_" + std::to_string(plat::process_id()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    plat::set_env("DRUVHOST_LOG", (dir_ / "host.log").string());
    plat::set_env("DRUVHOST_TIMEOUT_MS", "20000");
  }
  void TearDown() override {
    plat::set_env("DRUVHOST_LOG", std::nullopt);
    servidor_.reset();
    fs::remove_all(dir_);
  }
  std::string log() { return leer(dir_ / "host.log"); }

  // Serves a version folder with the given files and a list of them.
  void version(const std::vector<std::pair<std::string, std::string>>& ficheros,
               const std::string& lista_extra = "") {
    fs::path v = dir_ / "srv" / "v";
    std::string lista;
    for (const auto& [ruta, datos] : ficheros) {
      fs::create_directories((v / ruta).parent_path());
      std::ofstream(v / ruta, std::ios::binary) << datos;
      druvhost::Sha256 h;
      h.anade(datos.data(), datos.size());
      lista += h.hex() + " " + std::to_string(datos.size()) + " " +
               (ruta.rfind("Setup/", 0) == 0 ? "x" : "-") + " " + ruta + "\n";
    }
    std::ofstream(v / "ficheros.txt", std::ios::binary) << lista << lista_extra;
    servidor_ = std::make_unique<druvhost::ServidorPrueba>((dir_ / "srv").string());
  }
  void arranca() {
    std::string error;
    ASSERT_TRUE(servidor_->arranca(&error)) << error;
  }
  druv_bool descarga(const fs::path& carpeta) {
    std::u16string base = u(servidor_->url() + "/v"), local = u(carpeta.string());
    return descargas_hacer_descarga_e_instalar(nullptr, u"Druv", base.c_str(), local.c_str(), CIERTO);
  }

  fs::path dir_;
  std::unique_ptr<druvhost::ServidorPrueba> servidor_;
};

TEST_F(HostTest, FetchReturnsTheBodyOrTheReason) {
  version({{"idiomas.txt", "Ingles\r\nCastellano\r\n"}});
  arranca();
  std::u16string url = u(servidor_->url() + "/v/idiomas.txt");
  druv_fichmem* m = nullptr;
  char16_t* error = nullptr;
  ASSERT_TRUE(internet_ObtenerFicheroDeInternet_u(url.c_str(), &m, &error, 0));
  EXPECT_EQ(error, nullptr);
  ASSERT_EQ(fichmem_tamanyo(m), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fichmem_datos(m)), 20), "Ingles\r\nCastellano\r\n");

  // Written to a new temporary file and read back as lines.
  char16_t* tmp = druvdir_creaFicheroTemporalConExt(u"txt");
  ASSERT_NE(tmp, nullptr);
  std::string tmp8 = druvhost::a_utf8(tmp);
  EXPECT_EQ(fs::path(tmp8).extension(), ".txt");
  EXPECT_EQ(fs::file_size(tmp8), 0u);
  if (kPosix)  // Windows files carry no such permission bits
    EXPECT_EQ(fs::status(tmp8).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
  char16_t* otro = druvdir_creaFicheroTemporalConExt(u"txt");
  EXPECT_NE(druvhost::a_utf8(otro), tmp8);
  cdir_borra_fichero_UNICODE(otro);
  widestr_destruye(&otro);
  ASSERT_TRUE(fichmem_graba_unicode(m, tmp));
  druv_arr_cadenas_u* lineas = lc_LeeFicheroTxt_u(tmp);
  ASSERT_EQ(arrcadu_num(lineas), 2u);
  EXPECT_EQ(std::u16string(arrcadu_dato(lineas, 0)), u"Ingles");
  EXPECT_EQ(std::u16string(arrcadu_dato(lineas, 1)), u"Castellano");
  arrcadu_destruye(&lineas);
  EXPECT_TRUE(cdir_borra_fichero_UNICODE(tmp));
  EXPECT_FALSE(fs::exists(tmp8));
  EXPECT_EQ(lc_LeeFicheroTxt_u(tmp), nullptr);
  widestr_destruye(&tmp);
  fichmem_destruye(&m);
  EXPECT_EQ(druvdir_creaFicheroTemporalConExt(u"../x"), nullptr);

  std::u16string falta = u(servidor_->url() + "/v/no.txt");
  EXPECT_FALSE(internet_ObtenerFicheroDeInternet_u(falta.c_str(), &m, &error, 0));
  EXPECT_EQ(m, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(druvhost::a_utf8(error).find("HTTP 404"), std::string::npos);
  widestr_destruye(&error);

  // Every call is in the log, texts decoded.
  std::string l = log();
  EXPECT_NE(l.find("internet_ObtenerFicheroDeInternet_u(\"" + servidor_->url() +
                   "/v/idiomas.txt\", 0) -> 1 (20 bytes)"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("druvdir_creaFicheroTemporalConExt(\"txt\")"), std::string::npos);
}

TEST_F(HostTest, DownloadsEveryListedFileWholeAndResumes) {
  std::string instalador = "#!/bin/sh\necho instalado > instalado.txt\n";
  std::string grande(200000, 'g');
  version({{"Setup/Druv_2019_English", instalador}, {"datos/grande.dat", grande},
           {"datos/con blancos.txt", "x"}, {"vacio.dat", ""}});
  arranca();
  fs::path local = dir_ / "local" / "Druv2019" / "Install_b";
  ASSERT_TRUE(descarga(local));
  EXPECT_EQ(leer(local / "Setup" / "Druv_2019_English"), instalador);
  EXPECT_EQ(leer(local / "datos" / "grande.dat"), grande);
  EXPECT_EQ(leer(local / "datos" / "con blancos.txt"), "x");
  EXPECT_TRUE(fs::exists(local / "vacio.dat"));
  if (kPosix) {  // on Windows a program is known by its name, not by a mark
    EXPECT_NE(fs::status(local / "Setup" / "Druv_2019_English").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(fs::status(local / "datos" / "grande.dat").permissions() & fs::perms::owner_exec,
              fs::perms::none);
  }

  // Run again: only the list is fetched, complete files are kept.
  std::size_t antes = servidor_->peticiones().size();
  ASSERT_TRUE(descarga(local));
  std::vector<std::string> p = servidor_->peticiones();
  ASSERT_EQ(p.size(), antes + 1);
  EXPECT_EQ(p.back(), "/v/ficheros.txt");

  // The installer starts in its folder, with no shell between. The fixture
  // installer is a shell script, which only POSIX starts as a program.
  if (!kPosix) return;
  std::u16string prog = u((local / "Setup" / "Druv_2019_English").string());
  std::u16string carpeta = u((local / "Setup").string());
  EXPECT_TRUE(sincro_EjecutaAplicacion_u(prog.c_str(), carpeta.c_str()));
  EXPECT_EQ(leer(local / "Setup" / "instalado.txt"), "instalado\n");
  std::u16string falta = u((local / "Setup" / "nada").string());
  EXPECT_FALSE(sincro_EjecutaAplicacion_u(falta.c_str(), carpeta.c_str()));
}

TEST_F(HostTest, AnInterruptedOrWrongDownloadIsNeverComplete) {
  std::string grande(300000, 'g');
  version({{"a.dat", "primero"}, {"b.dat", grande}});
  servidor_->corta_tras("/v/b.dat", 150000);
  arranca();
  fs::path local = dir_ / "local";
  EXPECT_FALSE(descarga(local));
  EXPECT_EQ(leer(local / "a.dat"), "primero");
  EXPECT_FALSE(fs::exists(local / "b.dat"));  // only its partial download
  EXPECT_EQ(fs::file_size(local / "b.dat.part"), 150000u);
  EXPECT_NE(log().find("-> 0 (1 of 2 files;"), std::string::npos) << log();
}

std::string linea_lista(const std::string& datos, long long tam, const std::string& ruta) {
  druvhost::Sha256 h;
  h.anade(datos.data(), datos.size());
  return h.hex() + " " + std::to_string(tam) + " - " + ruta + "\n";
}

TEST_F(HostTest, ListsThatDoNotMatchOrEscapeAreRefused) {
  std::string bueno = linea_lista("aaa", 3, "a.dat");
  struct Case {
    const char* nombre;
    std::string lista;
  } cases[] = {
      {"wrong digest", bueno + std::string(64, '0') + " 3 - c.dat\n"},
      {"wrong size", bueno + linea_lista("ccc", 5, "c.dat")},
      {"escapes the folder", bueno + linea_lista("ccc", 3, "../c.dat")},
      {"empty list", ""},
  };
  for (const Case& c : cases) {
    version({{"a.dat", "aaa"}, {"c.dat", "ccc"}, {"../c.dat", "ccc"}});
    std::ofstream(dir_ / "srv" / "v" / "ficheros.txt", std::ios::binary) << c.lista;
    arranca();
    fs::path local = dir_ / "local" / std::to_string(&c - cases);
    EXPECT_FALSE(descarga(local)) << c.nombre;
    EXPECT_FALSE(fs::exists(local / "c.dat")) << c.nombre;
    EXPECT_FALSE(fs::exists(dir_ / "local" / "c.dat")) << c.nombre;
    servidor_.reset();
  }
}

TEST_F(HostTest, InstallerNamesAndPaths) {
  struct Case {
    const char16_t* edicion;
    const char* nombre;
  } cases[] = {{u"Druv 2019 (English)", "Druv_2019_English"},
               {u"<54002>Druv 2019 (Castellano)", "Druv_2019_Castellano"},
               {u"Druv 2019 (M\u00E9xico)", "Druv_2019_M_xico"},
               {u"", "instalar"}};
  for (const Case& c : cases) {
    char16_t* n = prinstal_nombre_programa_instalar_u(c.edicion, DRUV_IDIOMA_INGLES);
    EXPECT_EQ(druvhost::a_utf8(n), plat::program_file_name(c.nombre));
    widestr_destruye(&n);
  }
  char16_t* s = textoins_directorio_instalacion(0, DRUV_IDIOMA_INGLES);
  EXPECT_EQ(std::u16string(s), u"Setup");
  widestr_destruye(&s);
  struct Union {
    const char16_t *a, *b, *r;
  } uniones[] = {{u"/x/Install_b", u"Setup", kPosix ? u"/x/Install_b/Setup" : u"/x/Install_b\\Setup"},
                 {u"/x/", u"Setup", u"/x/Setup"},
                 {u"", u"Setup", u"Setup"}};
  for (const Union& k : uniones) {
    char16_t* r = cdir_concatena_directorios_UNICODE(k.a, k.b);
    EXPECT_EQ(std::u16string(r), k.r);
    widestr_destruye(&r);
  }
}

TEST_F(HostTest, InternalErrorsAreLoggedWithTheirExpression) {
  error_interno("programa.cpp", 42, "(programa) != NULL");
  EXPECT_NE(log().find("error_interno(\"programa.cpp\", 42, \"(programa) != NULL\")"), std::string::npos)
      << log();
}

}  // namespace

namespace {

// Without an answers file the host asks on the terminal: standard input is
// a file of typed answers here.
class HostTerminal : public HostTest {
 protected:
  void teclea(const std::string& texto) {
    escribir_entrada(texto);
    ASSERT_NE(std::freopen((dir_ / "teclado.txt").string().c_str(), "r", stdin), nullptr);
  }
  void escribir_entrada(const std::string& texto) {
    std::ofstream(dir_ / "teclado.txt", std::ios::binary) << texto;
  }
  void TearDown() override {
    std::freopen(kPosix ? "/dev/null" : "NUL", "r", stdin);
    HostTest::TearDown();
  }
};

TEST_F(HostTerminal, TheChooserTakesANumberFromTheList) {
  ASSERT_FALSE(plat::get_env("DRUVHOST_SCRIPT").has_value());
  druv_idioma ofrecidos[] = {DRUV_IDIOMA_CASTELLANO, DRUV_IDIOMA_INGLES};
  struct Case {
    const char* tecleado;
    druv_bool elegido;
    druv_idioma actual;
  } cases[] = {{"2\n", CIERTO, DRUV_IDIOMA_INGLES},
               {"x\n0\n3\n1\n", CIERTO, DRUV_IDIOMA_CASTELLANO},  // asked again until valid
               {"\n", FALSO, DRUV_IDIOMA_CASTELLANO},             // Enter alone cancels
               {"", FALSO, DRUV_IDIOMA_CASTELLANO}};              // end of input cancels
  for (const Case& c : cases) {
    teclea(c.tecleado);
    EXPECT_EQ(selidioma_selecciona_y_establece_idioma(nullptr, u"DRUV", ofrecidos, 2, 0, 0), c.elegido)
        << c.tecleado;
    EXPECT_EQ(msidioma_dame_idioma(), c.actual) << c.tecleado;
  }
  teclea("1\n");
  EXPECT_FALSE(selidioma_selecciona_y_establece_idioma(nullptr, u"DRUV", nullptr, 0, 0, 0));
}

TEST_F(HostTerminal, TheDialogWritesBackOnlyWhenAccepted) {
  struct Case {
    std::string tecleado;
    druv_bool aceptado;
    std::u16string carpeta;
    druv_bool instalar;
  } cases[] = {
      {"\n\na\n", CIERTO, u"/base/Install_b", CIERTO},               // defaults kept
      {"/otra/carpeta\nn\na\n", CIERTO, u"/otra/carpeta", FALSO},
      {"/otra/carpeta\nquiza\nno\nx\na\n", CIERTO, u"/otra/carpeta", FALSO},  // asked again
      {"/otra/carpeta\nn\nc\n", FALSO, u"/base/Install_b", CIERTO},  // cancelled: untouched
      {"/otra", FALSO, u"/base/Install_b", CIERTO},                  // input ends: cancelled
      {std::string(150, 'z') + "\n\na\n", CIERTO, std::u16string(100, u'z'), CIERTO},
  };
  for (const Case& c : cases) {
    const std::string& tecleado = c.tecleado;
    teclea(tecleado);
    char16_t* carpeta = widestr_copia(u"/base/Install_b");
    druv_bool instalar = CIERTO;
    druv_panel* panel = panel_crea("aa");
    druv_control* edit = nousar_edittext_creaConDato_u("directorio", &carpeta, 100);
    panel_anade(panel, &edit);
    EXPECT_EQ(edit, nullptr);
    druv_control* check = nousar_check_crea_u("instalar", u"Install automatically", &instalar);
    panel_anade(panel, &check);
    druv_ventana* padre = reinterpret_cast<druv_ventana*>(&instalar);  // any window
    EXPECT_EQ(dlgokcan_lanza3Botones_u(padre, "principal", u"Druv", &panel, u"Begin download",
                                       nullptr, tabla_prueba, 1, 0),
              c.aceptado)
        << tecleado;
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(std::u16string(carpeta), c.carpeta) << tecleado;
    EXPECT_EQ(instalar, c.instalar) << tecleado;
    widestr_destruye(&carpeta);
  }
}

}  // namespace
