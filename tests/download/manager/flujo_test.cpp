// druvdl's flow against the in-process test host: the address, the
// language list, the dialog, the download outcomes and the installer check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakehost.h"
#include "flujo.h"
#include "host.h"
#include "platform/process.h"
#include "progcomp.h"
#include "textou.h"

namespace fs = std::filesystem;
using druvtest::FakeHost;
using druvtest::u8;
using namespace druv;

namespace {

std::u16string U(const std::string& s) { return utf16_de_utf8(s); }

struct FlujoTest : ::testing::Test {
  FakeHost h;
  fs::path tmp;
  druv_ventana* padre = reinterpret_cast<druv_ventana*>(0x10);
  void SetUp() override {
    static int n = 0;
    tmp = fs::temp_directory_path() /
          ("druvdl_test_" + std::to_string(plat::process_id()) + "_" + std::to_string(++n));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "temporal");
    h.carpeta_temporal = U((tmp / "temporal").string());
    h.ruta_base = U((tmp / "base").string());
    h.quita_prefijo = true;
    h.instala();
  }
  void TearDown() override {
    EXPECT_EQ(h.vivos, 0) << "host objects left unreleased";
    EXPECT_TRUE(fs::is_empty(tmp / "temporal")) << "temporary file left behind";
    fs::remove_all(tmp);
  }
  std::u16string url_idiomas() {
    return u"http://descargas.druv.example/versiones/2019/druv2019b/idiomas.txt";
  }
  // The installer where the download leaves it.
  void descarga_instalador(const std::string& carpeta_sub = "Setup") {
    h.al_descargar = [carpeta_sub](const std::u16string& carpeta) {
      fs::path d = fs::path(u8(carpeta)) / carpeta_sub;
      fs::create_directories(d);
      std::ofstream(d / "instalar_Druv.sh") << "#!/bin/sh\n";
    };
  }
};

TEST_F(FlujoTest, BaseAddressFromEnvironmentOrHostVersion) {
  struct Caso {
    const char* que;
    std::map<std::u16string, std::u16string> entorno;
    std::u16string version;
    std::u16string url;
    char16_t revision;
  };
  const Caso casos[] = {
      {"host version", {}, u"2019", u"http://descargas.druv.example/versiones/2019/druv2019b", u'b'},
      {"beta removed", {}, u"2019.beta", u"http://descargas.druv.example/versiones/2019/druv2019b", u'b'},
      {"beta only at the end", {}, u"2019.beta.1",
       u"http://descargas.druv.example/versiones/2019.beta.1/druv2019.beta.1b", u'b'},
      {"download host setting", {{u"DRUVDL_SERVIDOR", u"127.0.0.1:8080"}}, u"2019",
       u"http://127.0.0.1:8080/versiones/2019/druv2019b", u'b'},
      {"version and revision", {{u"NUM_VERSION", u"2021"}, {u"NUM_REVISION", u"cx"}}, u"2019.beta",
       u"http://descargas.druv.example/versiones/2021/druv2021c", u'c'},
      {"version without revision", {{u"NUM_VERSION", u"2021"}}, u"2019",
       u"http://descargas.druv.example/versiones/2021/druv2021b", u'b'},
      {"revision without version", {{u"NUM_REVISION", u"z"}}, u"2019",
       u"http://descargas.druv.example/versiones/2019/druv2019b", u'b'},
      {"address itself", {{u"URL_DESCARGA", u"http://otro:81/x"}, {u"NUM_VERSION", u"2021"}}, u"2019",
       u"http://otro:81/x", u'b'},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    h.entorno = k.entorno;
    h.version_mayor = k.version;
    UrlBase r = compone_url_base();
    EXPECT_EQ(u8(r.url), u8(k.url));
    EXPECT_EQ(r.revision, k.revision);
  }
}

TEST_F(FlujoTest, LanguageListOffersKnownLanguagesInLineOrder) {
  std::string grande;
  while (grande.size() < 10 * 1024 * 1024) grande += "Ingles\nKlingon\n\x01\xff\xfe\n";
  std::string basura;
  for (int i = 0; i < 4096; ++i) basura += static_cast<char>((i * 7919) & 0xFF);
  struct Caso {
    const char* que;
    std::string cuerpo;
    std::vector<druv_idioma> ofrecidos;
  };
  const Caso casos[] = {
      {"plain", "Castellano\nIngles\nFrances\n", {0, 8, 1}},
      {"crlf", "Ingles\r\nBrasileiro\r\n", {8, 5}},
      {"cr before the end of the file", "Frances\r\nIngles\r", {1, 8}},
      {"last line without end", "Aleman\nRuso", {13, 18}},
      {"empty", "", {}},
      {"no known language", "Klingon\ningles\n Ingles\nespañol\n", {}},
      {"repeated", "Ingles\nIngles\nCastellano\nIngles\n", {8, 0}},
      {"binary garbage", basura, {}},
      {"10 MB", grande, {8}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    h.web = {{url_idiomas(), k.cuerpo}};
    h.eleccion = DRUV_IDIOMA_INGLES;
    h.llamadas.clear();
    EXPECT_TRUE(elige_idioma(padre, u"http://descargas.druv.example/versiones/2019/druv2019b"));
    EXPECT_EQ(h.ofrecidos, k.ofrecidos);
    EXPECT_TRUE(h.llamada("selidioma(DRUV," + std::to_string(k.ofrecidos.size()) + ",0,0)"));
    EXPECT_TRUE(h.llamada("temporal(txt)"));
    EXPECT_TRUE(h.llamada("borra("));
    EXPECT_TRUE(h.errores.empty());
    // The fetched copy is gone before the list is read back as lines.
    auto pos = [&](const std::string& prefijo) {
      for (std::size_t i = 0; i < h.llamadas.size(); ++i)
        if (h.llamadas[i].rfind(prefijo, 0) == 0) return i;
      return h.llamadas.size();
    };
    EXPECT_LT(pos("fichmem_destruye"), pos("lee_txt("));
    EXPECT_LT(pos("lee_txt("), h.llamadas.size());
  }
  h.eleccion.reset();  // the user closes the chooser
  h.web = {{url_idiomas(), "Ingles\n"}};
  EXPECT_FALSE(elige_idioma(padre, u"http://descargas.druv.example/versiones/2019/druv2019b"));
}

TEST_F(FlujoTest, LanguageListFailuresAndFaultyHostAnswers) {
  // Not reachable: the host's failure box with its error text, no chooser.
  h.error_web = u"connection refused";
  EXPECT_FALSE(elige_idioma(padre, u"http://127.0.0.1:1/x"));
  ASSERT_EQ(h.cajas.size(), 1u);
  EXPECT_EQ(h.cajas[0].first, "fallo");
  EXPECT_EQ(h.cajas[0].second, u"connection refused");
  EXPECT_TRUE(h.llamada("internet(http://127.0.0.1:1/x/idiomas.txt,0)"));
  EXPECT_FALSE(h.llamada("selidioma"));

  // A language query that fails is reported; the others still count.
  h.web = {{u"http://a/idiomas.txt", "Castellano\nIngles\n"}};
  h.fallo_idioma_por_indice = 0;
  h.eleccion = DRUV_IDIOMA_INGLES;
  EXPECT_TRUE(elige_idioma(padre, u"http://a"));
  EXPECT_EQ(h.errores, std::vector<std::string>{"es_correcto == CIERTO"});
  EXPECT_EQ(h.ofrecidos, std::vector<druv_idioma>{8});

  h.errores.clear();
  EXPECT_FALSE(elige_idioma(padre, nullptr));
  EXPECT_EQ(h.errores, std::vector<std::string>{"(url_remota_descarga) != NULL"});
}

TEST_F(FlujoTest, AcceptedDownloadStartsTheCheckedInstaller) {
  h.web = {{url_idiomas(), "Castellano\nIngles\n"}};
  h.eleccion = DRUV_IDIOMA_INGLES;
  descarga_instalador();
  auto* imagen = host().recurso_carga_imagen(imagen_programa().datos, imagen_programa().tam);
  funcion_principal(padre, imagen);
  host().imagen_destruye(&imagen);

  const fs::path base_b = tmp / "base" / "Install_b";
  const std::string carpeta = base_b.string();
  const std::vector<std::string> orden = {
      "cierraDialogoSplash",
      "internet(http://descargas.druv.example/versiones/2019/druv2019b/idiomas.txt,0)",
      "panel_crea(aa)",
      "dpacerca_creaPanel(Druv download manager,1,imagen,0)",
      "edittext(directorio," + carpeta + ",100)",
      "check(instalar,Install automatically after downloading.,1)",
      "dlgokcan(principal,Druv download manager,Begin download,(null),Cancel,1,0)",
      "descarga(Druv download manager,http://descargas.druv.example/versiones/2019/druv2019b," +
          carpeta + ",1)",
      "textoins(0,8)",
      "prinstal(Druv 2019 (English),8)",
      "ejecuta(" + (base_b / "Setup" / "instalar_Druv.sh").string() + "," + (base_b / "Setup").string() + ")",
  };
  std::size_t i = 0;
  for (const std::string& l : h.llamadas)
    if (i < orden.size() && l == orden[i]) ++i;
  EXPECT_EQ(i, orden.size()) << "missing or out of order: " << (i < orden.size() ? orden[i] : "");
  EXPECT_TRUE(h.cajas.empty());
  EXPECT_TRUE(h.errores.empty());
  EXPECT_EQ(h.ejecutados.size(), 1u);
}

TEST_F(FlujoTest, DialogAndDownloadOutcomes) {
  struct Caso {
    const char* que;
    bool acepta;
    std::optional<druv_bool> instalar;
    druv_bool completa;
    std::optional<std::string> carpeta;  // typed by the user, under tmp
    bool descarga;
    std::string caja;                    // "" = no box
    std::u16string texto;
    bool inicia;
  };
  const std::u16string m123229 =
      u"The download of Druv programs has been interrupted. If you relaunch the download manager, "
      u"it will continue downloading the rest of the application.";
  const std::u16string m123230 =
      u"The download of Druv programs has been completed. Now you can carry out the manual "
      u"installation of the applications you wish to install.";
  const Caso casos[] = {
      {"cancelled", false, {}, CIERTO, {}, false, "", u"", false},
      {"incomplete", true, {}, FALSO, {}, true, "aviso", m123229, false},
      {"install unticked", true, FALSO, CIERTO, {}, true, "informacion", m123230, false},
      {"folder edited", true, {}, CIERTO, "elegida", true, "", u"", true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    h.llamadas.clear(), h.cajas.clear(), h.ejecutados.clear(), h.carpeta_descarga.clear();
    h.web = {{url_idiomas(), "Ingles\n"}};
    h.eleccion = DRUV_IDIOMA_INGLES;
    h.acepta_dialogo = k.acepta;
    h.instalar_editado = k.instalar;
    h.descarga_completa = k.completa;
    h.carpeta_editada.reset();
    if (k.carpeta) h.carpeta_editada = U((tmp / *k.carpeta).string());
    descarga_instalador();
    funcion_principal(padre, nullptr);
    EXPECT_EQ(h.llamada("descarga("), k.descarga);
    if (k.carpeta) {
      EXPECT_EQ(u8(h.carpeta_descarga), (tmp / *k.carpeta).string());
    }
    if (k.caja.empty()) {
      EXPECT_TRUE(h.cajas.empty());
    } else {
      ASSERT_EQ(h.cajas.size(), 1u);
      EXPECT_EQ(h.cajas[0].first, k.caja);
      EXPECT_EQ(u8(h.cajas[0].second), u8(k.texto));
    }
    ASSERT_EQ(h.ejecutados.size(), k.inicia ? 1u : 0u);
    if (k.inicia) {
      EXPECT_EQ(u8(h.ejecutados[0].first), (tmp / *k.carpeta / "Setup" / "instalar_Druv.sh").string());
    }
    EXPECT_TRUE(h.errores.empty());
  }
  // A language the program has no name in: reported, and the run goes on.
  h.llamadas.clear(), h.cajas.clear(), h.errores.clear();
  h.web = {{url_idiomas(), "Aleman\n"}};
  h.eleccion = DRUV_IDIOMA_ALEMAN;
  h.acepta_dialogo = false;
  funcion_principal(padre, nullptr);
  EXPECT_EQ(h.errores, std::vector<std::string>{"programa->en_Aleman == CIERTO"});
  EXPECT_TRUE(h.llamada("dlgokcan(principal,,"));

  // No language chosen: nothing further happens.
  h.llamadas.clear();
  h.eleccion.reset();
  funcion_principal(padre, nullptr);
  EXPECT_FALSE(h.llamada("panel_crea"));
  EXPECT_FALSE(h.llamada("recurso_carga_imagen"));
}

// A symbolic link where the file system has them. Where it has none (Wine's
// Windows programs cannot make one) the case is left with nothing in place,
// which must be refused just the same.
void enlaza(const fs::path& destino, const fs::path& enlace) {
  std::error_code ec;
  if (fs::is_directory(destino))
    fs::create_directory_symlink(destino, enlace, ec);
  else
    fs::create_symlink(destino, enlace, ec);
}

// The installer is started only when it is the regular file the download
// left inside the download folder.
TEST_F(FlujoTest, InstallerCheckRefusesWhatTheDownloadDidNotLeave) {
  fs::create_directories(tmp / "fuera");
  std::ofstream(tmp / "fuera" / "malo.sh") << "#!/bin/sh\n";
  struct Caso {
    const char* que;
    std::function<void(const fs::path& carpeta)> prepara;
    std::u16string subcarpeta, nombre;
  };
  const Caso casos[] = {
      {"missing", [](const fs::path&) {}, u"Setup", u"instalar_Druv.sh"},
      {"a symbolic link",
       [this](const fs::path& c) {
         fs::create_directories(c / "Setup");
         enlaza(tmp / "fuera" / "malo.sh", c / "Setup" / "instalar_Druv.sh");
       },
       u"Setup", u"instalar_Druv.sh"},
      {"a symbolic link inside the folder",
       [](const fs::path& c) {
         fs::create_directories(c / "Setup");
         std::ofstream(c / "Setup" / "otro.sh") << "#!/bin/sh\n";
         enlaza(c / "Setup" / "otro.sh", c / "Setup" / "instalar_Druv.sh");
       },
       u"Setup", u"instalar_Druv.sh"},
      {"a folder", [](const fs::path& c) { fs::create_directories(c / "Setup" / "instalar_Druv.sh"); },
       u"Setup", u"instalar_Druv.sh"},
      {"subfolder linked outside",
       [this](const fs::path& c) {
         fs::create_directories(c);
         enlaza(tmp / "fuera", c / "Setup");
       },
       u"Setup", u"malo.sh"},
      {"name climbing out", [](const fs::path& c) { fs::create_directories(c / "Setup"); }, u"Setup",
       u"../../fuera/malo.sh"},
      {"subfolder climbing out", [](const fs::path& c) { fs::create_directories(c); }, u"..",
       u"fuera/malo.sh"},
      {"empty name", [](const fs::path& c) { fs::create_directories(c); }, u"Setup", u""},
  };
  int n = 0;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    fs::path carpeta = tmp / ("descarga" + std::to_string(++n));
    h.cajas.clear(), h.ejecutados.clear();
    h.web = {{url_idiomas(), "Ingles\n"}};
    h.eleccion = DRUV_IDIOMA_INGLES;
    h.carpeta_editada = U(carpeta.string());
    h.subcarpeta = k.subcarpeta;
    h.nombre_instalador = k.nombre;
    h.al_descargar = [&](const std::u16string&) { k.prepara(carpeta); };
    funcion_principal(padre, nullptr);
    EXPECT_TRUE(h.ejecutados.empty());
    ASSERT_EQ(h.cajas.size(), 1u);
    EXPECT_EQ(h.cajas[0].first, "aviso");
    EXPECT_EQ(h.cajas[0].second.substr(0, 35), u"The download of Druv programs has b");
  }
}

TEST_F(FlujoTest, DialogChecksItsInputs) {
  char16_t* carpeta = nullptr;
  druv_bool instalar = CIERTO;
  EXPECT_FALSE(dialogo_descarga(nullptr, u"n", u"d", nullptr, &carpeta, &instalar));
  EXPECT_FALSE(dialogo_descarga(padre, u"n", u"d", nullptr, &carpeta, &instalar));
  EXPECT_FALSE(inicia_instalador(padre, nullptr));
  EXPECT_EQ(h.errores, (std::vector<std::string>{"(dlg_padre) != NULL", "(directorio_local_descarga) != NULL",
                                                 "(directorio_local_descarga) != NULL"}));
  EXPECT_FALSE(h.llamada("panel_crea"));
}

}  // namespace
