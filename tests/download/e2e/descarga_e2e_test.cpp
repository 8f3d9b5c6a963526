// End-to-end tests of the download manager: druvget started as a user
// would start it, druvdl and the stand-in host loaded from its library
// folder, a local HTTP server serving the version's files. Each test runs
// in a fresh temporary folder and its server stops with the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "servidor_prueba.h"
#include "sha256.h"

namespace fs = std::filesystem;

namespace {

const char* const kVersion = "/versiones/2019/druv2019b";
const char* const kVariables[] = {"URL_DESCARGA", "NUM_VERSION", "NUM_REVISION", "DRUVDL_SERVIDOR",
                                  "DRUVHOST_SCRIPT", "DRUVHOST_LOG", "DRUVHOST_BASE",
                                  "DRUVHOST_TIMEOUT_MS", "DRUVHOST_RATE_WINDOW_MS"};

// druvget's exit status: the run completed, failed, or the user cancelled.
constexpr int kCompletado = 0, kFallido = 1, kCancelado = 2;

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void escribir(const fs::path& p, const std::string& datos) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << datos;
}

std::string env_o_fallo(const char* nombre) {
  std::optional<std::string> v = plat::get_env(nombre);
  return v.value_or("");
}

// The fixture tree: under TT_SOURCE_DIR when the environment gives it, else
// where the build found it.
fs::path carpeta_fixture() {
  std::string fuente = env_o_fallo("TT_SOURCE_DIR");
  return fuente.empty() ? fs::path(DRUV_E2E_FIXTURE) : fs::path(fuente) / "tests/download/e2e/fixture";
}

// The quoted form the host log gives a text.
std::string q(const std::string& t) {
  std::string r = "\"";
  for (char c : t) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

// POSIX starts the fixture's installer scripts; elsewhere a real program of
// ours stands in for them.
const bool kPosix = plat::path_separator() == '/';

// A program's file name on this platform ("Setup/Druv_2019_English.exe" on
// Windows), and a path written with the platform's separators.
std::string programa(const std::string& nombre) { return plat::program_file_name(nombre); }
fs::path nativa(fs::path p) { return p.make_preferred(); }

// The file names of the two libraries the launcher loads.
std::vector<std::string> bibliotecas() {
  return {plat::library_file_name("druvdl"), plat::library_file_name("druvhost")};
}

std::string sha256_hex(const std::string& datos) {
  druvhost::Sha256 h;
  h.anade(datos.data(), datos.size());
  return h.hex();
}

// Puts the stand-in installer program in place of the fixture's installer
// scripts in a copy of the version folder, under the platform's program
// names, and lists it in ficheros.txt with its digest and size.
void pon_instaladores(const fs::path& version) {
  const std::string exe = leer(DRUV_E2E_INSTALADOR);
  std::istringstream lista(leer(version / "ficheros.txt"));
  std::string nueva;
  for (std::string l; std::getline(lista, l);) {
    std::istringstream campos(l);
    std::string digest, tam, marca, ruta;
    if (l.empty() || l[0] == '#' || !(campos >> digest >> tam >> marca) || marca != "x") {
      nueva += l + "\n";
      continue;
    }
    std::getline(campos >> std::ws, ruta);
    fs::remove(version / ruta);
    escribir(version / programa(ruta), exe);
    nueva += sha256_hex(exe) + " " + std::to_string(exe.size()) + " x " + programa(ruta) + "\n";
  }
  escribir(version / "ficheros.txt", nueva);
}

// The launcher's default library folder, with the platform's separator.
std::string dlls_por_defecto() { return std::string("..") + plat::path_separator() + "Dlls"; }

// The UTF-16LE bytes of an ASCII text.
std::string utf16le(const std::string& t) {
  std::string r;
  for (char c : t) {
    r += c;
    r += '\0';
  }
  return r;
}

class DescargaE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) plat::set_env(v, std::nullopt);
    raiz_ = fs::temp_directory_path() /
            ("druv_e2e_" + std::to_string(plat::process_id()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(raiz_);
    // A program folder with a blank in its name: the command line then
    // starts with a quoted program name.
    programas_ = raiz_ / "Druv programas";
    fs::create_directories(programas_ / "bin");
    fs::create_directories(programas_ / "Dlls");
    fs::create_directories(raiz_ / "trabajo");
    fs::path bin = env_o_fallo("TT_BIN_DIR");
    ASSERT_FALSE(bin.empty()) << "TT_BIN_DIR is not set";
    fs::copy_file(bin / programa("druvget"), druvget());
    for (const std::string& lib : bibliotecas())
      fs::copy_file(bin.parent_path() / "Dlls" / lib, programas_ / "Dlls" / lib);
    fs::copy(carpeta_fixture(), srv(), fs::copy_options::recursive);
    if (!kPosix) pon_instaladores(version_dir());
    base_ = raiz_ / "Druv2019";
    servidor_ = std::make_unique<druvhost::ServidorPrueba>(srv().string());
  }

  void TearDown() override {
    servidor_.reset();  // stops it, whatever happened in the test
    for (const char* v : kVariables) plat::set_env(v, std::nullopt);
    if (!HasFailure()) fs::remove_all(raiz_);
    else std::printf("kept %s for inspection\n", raiz_.string().c_str());
  }

  fs::path druvget() const { return programas_ / "bin" / programa("druvget"); }
  fs::path srv() const { return raiz_ / "srv"; }
  fs::path version_dir() const { return srv() / "versiones/2019/druv2019b"; }
  std::string url() const { return servidor_->url(); }

  void arranca() {
    std::string error;
    ASSERT_TRUE(servidor_->arranca(&error)) << error;
  }

  // Runs druvget from another folder than its own, with the answers given
  // (the base folder of the maker's programs is always under the test's
  // folder) and the extra environment. The result is the exit status.
  int ejecuta(std::map<std::string, std::string> respuestas,
              const std::map<std::string, std::string>& entorno = {},
              const std::vector<std::string>& argumentos = {}) {
    respuestas.emplace("base", base_.string());
    std::string texto;
    for (const auto& [k, v] : respuestas) texto += k + "=" + v + "\n";
    escribir(raiz_ / "respuestas.txt", texto);
    fs::remove(raiz_ / "host.log");
    plat::set_env("DRUVHOST_SCRIPT", (raiz_ / "respuestas.txt").string());
    plat::set_env("DRUVHOST_LOG", (raiz_ / "host.log").string());
    plat::set_env("DRUVHOST_TIMEOUT_MS", "20000");
    plat::set_env("DRUVDL_SERVIDOR", "127.0.0.1:" + std::to_string(servidor_->puerto()));
    for (const auto& [k, v] : entorno) plat::set_env(k, v);
    std::string antes = plat::current_directory();
    plat::set_current_directory((raiz_ / "trabajo").string());
    std::vector<std::string> args{druvget().string()};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    plat::SpawnResult r = plat::spawn_program(druvget().string(), args, true);
    plat::set_current_directory(antes);
    for (const auto& [k, v] : entorno) plat::set_env(k, std::nullopt);
    lineas_.clear();
    std::istringstream log(leer(raiz_ / "host.log"));
    for (std::string l; std::getline(log, l);) lineas_.push_back(l);
    return r.started ? r.exit_status : -1;
  }

  // The log lines of calls of `operacion`.
  std::vector<std::string> llamadas(const std::string& operacion) const {
    std::vector<std::string> r;
    for (const std::string& l : lineas_)
      if (l.rfind(operacion + "(", 0) == 0) r.push_back(l);
    return r;
  }
  // The only call of `operacion` (a test failure when there are none or
  // several).
  std::string llamada(const std::string& operacion) const {
    std::vector<std::string> r = llamadas(operacion);
    EXPECT_EQ(r.size(), 1u) << operacion << " calls: " << r.size();
    return r.empty() ? std::string() : r.front();
  }
  void sin_errores_internos() const {
    for (const std::string& l : llamadas("error_interno")) ADD_FAILURE() << l;
  }

  fs::path raiz_, programas_, base_;
  std::unique_ptr<druvhost::ServidorPrueba> servidor_;
  std::vector<std::string> lineas_;
};

const std::string kInterrumpida =
    "The download of Druv programs has been interrupted. If you relaunch the download manager, "
    "it will continue downloading the rest of the application.";
const std::string kCompletada =
    "The download of Druv programs has been completed. Now you can carry out the manual "
    "installation of the applications you wish to install.";

TEST_F(DescargaE2e, ChosenLanguageDownloadsAndStartsItsInstaller) {
  struct Case {
    const char* idioma;
    const char* nombre;     // the program's name in that language
    const char* carpeta;    // the default folder's name
    const char* aceptar;
    const char* cancelar;
    const char* instalador; // subfolder/name
    const char* marca;      // what the fixture installer writes
    std::string otra_carpeta;
  } cases[] = {
      {"Ingles", "Druv download manager", "Install_b", "Begin download", "Cancel",
       "Setup/Druv_2019_English", "installed from ", ""},
      {"Castellano", "Gestor de descargas de Druv", "Instalar_b", "Iniciar descarga", "Cancelar",
       "Instalacion/Druv_2019_Castellano", "instalado desde ", ""},
      {"Ingles", "Druv download manager", "Install_b", "Begin download", "Cancel",
       "Setup/Druv_2019_English", "installed from ", "otra/con blancos"},
  };
  arranca();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.idioma) + " " + c.otra_carpeta);
    fs::path carpeta = c.otra_carpeta.empty() ? base_ / c.carpeta : nativa(raiz_ / c.otra_carpeta);
    std::map<std::string, std::string> r{{"language", c.idioma}, {"dialog", "accept"}};
    if (!c.otra_carpeta.empty()) r["folder"] = carpeta.string();
    ASSERT_EQ(ejecuta(r), kCompletado);
    sin_errores_internos();

    // The launcher's hand-over to the shell.
    std::string shell = llamada("buclmain_WinMain");
    EXPECT_NE(shell.find("\"druvget\""), std::string::npos) << shell;
    EXPECT_NE(shell.find(q(dlls_por_defecto())), std::string::npos) << shell;
    EXPECT_NE(shell.find("\"druvdl\", NULL)"), std::string::npos) << shell;
    EXPECT_EQ(llamadas("dpacerca_cierraDialogoSplash").size(), 1u);

    // idiomas.txt from the version's address; its unknown line is skipped.
    EXPECT_EQ(llamada("internet_ObtenerFicheroDeInternet_u"),
              "internet_ObtenerFicheroDeInternet_u(" + q(url() + kVersion + "/idiomas.txt") +
                  ", 0) -> 1 (26 bytes)");
    EXPECT_EQ(llamada("selidioma_selecciona_y_establece_idioma"),
              "selidioma_selecciona_y_establece_idioma(obj, \"DRUV\", [0,8], 2, 0, 0) -> 1 (" +
                  std::string(c.idioma) + ")");

    // The dialog: default folder "<base>/<123227>_<letter>", install ticked.
    std::string dialogo = llamada("dlgokcan_lanza3Botones_u");
    EXPECT_EQ(dialogo.substr(0, dialogo.find(" -> ")),
              "dlgokcan_lanza3Botones_u(obj, \"principal\", " + q(c.nombre) + ", obj, " +
                  q(c.aceptar) + ", NULL, " + q(c.cancelar) + ", 1, 0)");
    EXPECT_NE(llamada("nousar_edittext_creaConDato_u")
                  .find("(\"directorio\", " + q((base_ / c.carpeta).string()) + ", 100)"),
              std::string::npos);
    EXPECT_NE(dialogo.find("-> 1, directorio=" + q(carpeta.string()) + ", instalar=1"),
              std::string::npos)
        << dialogo;

    EXPECT_EQ(llamada("descargas_hacer_descarga_e_instalar"),
              "descargas_hacer_descarga_e_instalar(obj, " + q(c.nombre) + ", " +
                  q(url() + kVersion) + ", " + q(carpeta.string()) + ", 1) -> 1 (4 files)");
    for (const std::string& f : {programa("Setup/Druv_2019_English"), programa("Instalacion/Druv_2019_Castellano"),
                                 std::string("programas/druvcalc.dat"), std::string("documentos/Leeme primero.txt")})
      EXPECT_TRUE(leer(carpeta / f) == leer(version_dir() / f)) << f;

    // The installer of the chosen edition ran in its own folder.
    fs::path instalador = nativa(carpeta / programa(c.instalador));
    EXPECT_EQ(llamada("sincro_EjecutaAplicacion_u"),
              "sincro_EjecutaAplicacion_u(" + q(instalador.string()) + ", " +
                  q(instalador.parent_path().string()) + ") -> 1 (exit status 0)");
    EXPECT_EQ(leer(instalador.parent_path() / "instalado.txt"),
              c.marca + instalador.string() + "\n");
    EXPECT_TRUE(llamadas("dlgavis_aviso_u").empty());
    EXPECT_TRUE(llamadas("dlgavis_informacion_u").empty());
  }
}

TEST_F(DescargaE2e, CancelledDialogDownloadsAndShowsNothing) {
  arranca();
  ASSERT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "cancel"}}), kCancelado);
  sin_errores_internos();
  EXPECT_NE(llamada("dlgokcan_lanza3Botones_u").find(" -> 0"), std::string::npos);
  for (const char* op : {"descargas_hacer_descarga_e_instalar", "sincro_EjecutaAplicacion_u",
                         "dlgavis_aviso_u", "dlgavis_informacion_u", "dlgavis_fallo_u"})
    EXPECT_TRUE(llamadas(op).empty()) << op;
  EXPECT_FALSE(fs::exists(base_));
  // Only idiomas.txt was asked for.
  EXPECT_EQ(servidor_->peticiones(), std::vector<std::string>{std::string(kVersion) + "/idiomas.txt"});
}

TEST_F(DescargaE2e, InterruptedDownloadWarnsAndARelaunchCompletesIt) {
  servidor_->corta_tras(std::string(kVersion) + "/programas/druvcalc.dat", 30000);
  arranca();
  std::map<std::string, std::string> r{{"language", "Ingles"}, {"dialog", "accept"}};
  ASSERT_EQ(ejecuta(r), kFallido);
  sin_errores_internos();
  EXPECT_NE(llamada("descargas_hacer_descarga_e_instalar").find(" -> 0 ("), std::string::npos);
  EXPECT_EQ(llamada("dlgavis_aviso_u"), "dlgavis_aviso_u(obj, " + q(kInterrumpida) + ")");
  EXPECT_TRUE(llamadas("sincro_EjecutaAplicacion_u").empty());
  EXPECT_TRUE(llamadas("dlgavis_informacion_u").empty());
  fs::path carpeta = base_ / "Install_b";
  EXPECT_FALSE(fs::exists(carpeta / "programas/druvcalc.dat"));
  EXPECT_FALSE(fs::exists(carpeta / "Setup/instalado.txt"));

  // Relaunched against a server that serves the whole file: only what is
  // missing is fetched again, and the installer starts.
  std::vector<std::string> primera = servidor_->peticiones();
  servidor_ = std::make_unique<druvhost::ServidorPrueba>(srv().string());
  arranca();
  ASSERT_EQ(ejecuta(r), kCompletado);
  sin_errores_internos();
  EXPECT_NE(llamada("descargas_hacer_descarga_e_instalar").find(" -> 1 (4 files)"), std::string::npos);
  EXPECT_TRUE(llamadas("dlgavis_aviso_u").empty());
  EXPECT_TRUE(fs::exists(carpeta / "Setup/instalado.txt"));
  for (const std::string& p : servidor_->peticiones())
    if (p.find("/Setup/") != std::string::npos || p.find("/Instalacion/") != std::string::npos)
      ADD_FAILURE() << "fetched again although complete: " << p;
  EXPECT_TRUE(leer(carpeta / "programas/druvcalc.dat") == leer(version_dir() / "programas/druvcalc.dat"));
}

TEST_F(DescargaE2e, InstallUntickedReportsCompletionAndStartsNothing) {
  arranca();
  ASSERT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}, {"install", "0"}}), kCompletado);
  sin_errores_internos();
  EXPECT_NE(llamada("descargas_hacer_descarga_e_instalar").find(", 0) -> 1 (4 files)"),
            std::string::npos);
  EXPECT_EQ(llamada("dlgavis_informacion_u"), "dlgavis_informacion_u(obj, " + q(kCompletada) + ")");
  EXPECT_TRUE(llamadas("sincro_EjecutaAplicacion_u").empty());
  EXPECT_TRUE(llamadas("dlgavis_aviso_u").empty());
  EXPECT_TRUE(fs::exists(base_ / programa("Install_b/Setup/Druv_2019_English")));
  EXPECT_FALSE(fs::exists(base_ / "Install_b/Setup/instalado.txt"));
}

TEST_F(DescargaE2e, AnInstallerTheDownloadDidNotDeliverIsNotStarted) {
  // The version's list lacks the English installer: the download is
  // complete, but there is nothing trustworthy to start.
  std::string lista = leer(version_dir() / "ficheros.txt"), sin;
  std::istringstream s(lista);
  for (std::string l; std::getline(s, l);)
    if (l.find("Setup/") == std::string::npos) sin += l + "\n";
  escribir(version_dir() / "ficheros.txt", sin);
  const std::string instalador = programa("Setup/Druv_2019_English");
  struct Case {
    const char* nombre;
    fs::path extravio;      // a program of the installer's name left there
    bool llega_al_inicio;   // the flow's own check lets it reach the host
  } cases[] = {
      {"a program of that name outside the download folder", raiz_ / "trabajo" / instalador, false},
      {"a program of that name already in the download folder", base_ / "Install_b" / instalador, true},
  };
  arranca();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    // A working installer (it would leave instalado.txt where it ran).
    escribir(c.extravio, leer(version_dir() / programa("Instalacion/Druv_2019_Castellano")));
    fs::permissions(c.extravio, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}}), kFallido);
    sin_errores_internos();
    EXPECT_NE(llamada("descargas_hacer_descarga_e_instalar").find(" -> 1 (3 files)"), std::string::npos);
    std::vector<std::string> inicios = llamadas("sincro_EjecutaAplicacion_u");
    if (c.llega_al_inicio) {
      ASSERT_EQ(inicios.size(), 1u);
      EXPECT_NE(inicios[0].find(" -> 0 (not delivered by the download)"), std::string::npos) << inicios[0];
    } else {
      EXPECT_TRUE(inicios.empty());
    }
    EXPECT_FALSE(fs::exists(c.extravio.parent_path() / "instalado.txt"));
    EXPECT_EQ(llamada("dlgavis_aviso_u"), "dlgavis_aviso_u(obj, " + q(kInterrumpida) + ")");
    fs::remove(c.extravio);
  }
}

TEST_F(DescargaE2e, DownloadAddressComesFromTheEnvironmentOrTheHostVersion) {
  // A mirror of the version under another path, for URL_DESCARGA.
  fs::create_directories(srv() / "espejo");
  fs::copy(version_dir(), srv() / "espejo/druv", fs::copy_options::recursive);
  struct Case {
    const char* nombre;
    std::map<std::string, std::string> respuestas;
    std::map<std::string, std::string> entorno;
    std::string ruta;  // the base path asked for
  } cases[] = {
      {"URL_DESCARGA is used as it is, the version variables ignored", {},
       {{"URL_DESCARGA", "@/espejo/druv"}, {"NUM_VERSION", "2020"}, {"NUM_REVISION", "z"}},
       "/espejo/druv"},
      {"host version 2019.beta gives 2019", {{"version", "2019.beta"}, {"revision", "b"}}, {},
       kVersion},
      {"plain host version", {{"version", "2019"}}, {}, kVersion},
      {"NUM_VERSION and NUM_REVISION instead of the host's", {{"version", "2018"}, {"revision", "z"}},
       {{"NUM_VERSION", "2019"}, {"NUM_REVISION", "b"}}, kVersion},
      {"NUM_VERSION without NUM_REVISION takes the host's letter", {{"revision", "b"}},
       {{"NUM_VERSION", "2019"}}, kVersion},
  };
  arranca();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    std::map<std::string, std::string> r = c.respuestas;
    r["language"] = "Ingles";
    r["dialog"] = "accept";
    r["install"] = "0";
    std::map<std::string, std::string> entorno = c.entorno;
    for (auto& [k, v] : entorno)
      if (!v.empty() && v[0] == '@') v = url() + v.substr(1);
    ASSERT_EQ(ejecuta(r, entorno), kCompletado);
    sin_errores_internos();
    EXPECT_EQ(llamada("internet_ObtenerFicheroDeInternet_u"),
              "internet_ObtenerFicheroDeInternet_u(" + q(url() + c.ruta + "/idiomas.txt") +
                  ", 0) -> 1 (26 bytes)");
    EXPECT_NE(llamada("descargas_hacer_descarga_e_instalar").find(q(url() + c.ruta) + ", "),
              std::string::npos);
    fs::remove_all(base_);
  }
}

TEST_F(DescargaE2e, BadLanguageListsEndInASoundFallback) {
  std::string basura;
  for (int i = 0; i < 5000; ++i) basura += static_cast<char>((i * 7919) % 251);
  basura[10] = '\0';
  struct Case {
    const char* nombre;
    std::string idiomas;
    std::string ofrecidos;
  } cases[] = {
      {"CRLF lines", "Ingles\r\nCastellano\r\n", "[8,0], 2"},
      {"no known language", "English\nEspa\xC3\xB1ol\ningles\n Ingles\nIngles \n", "[], 0"},
      {"empty", "", "[], 0"},
      {"repeated lines, no final line end", "Frances\nFrances\nIngles", "[1,8], 2"},
      {"binary garbage", basura, "[], 0"},
  };
  arranca();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    escribir(version_dir() / "idiomas.txt", c.idiomas);
    // The dialog only follows a chosen language, and cancelling it cancels
    // the run; a list naming no known language offers nothing and fails it.
    bool elegido = c.ofrecidos.find('8') != std::string::npos;
    ASSERT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "cancel"}}), elegido ? kCancelado : kFallido);
    sin_errores_internos();
    std::string sel = llamada("selidioma_selecciona_y_establece_idioma");
    EXPECT_NE(sel.find("\"DRUV\", " + c.ofrecidos + ", 0, 0)"), std::string::npos) << sel;
    EXPECT_EQ(llamadas("dlgokcan_lanza3Botones_u").size(), elegido ? 1u : 0u);
    EXPECT_TRUE(llamadas("descargas_hacer_descarga_e_instalar").empty());
  }

  // No list at all: the host's failure box with its reason, no chooser.
  fs::remove(version_dir() / "idiomas.txt");
  ASSERT_EQ(ejecuta({{"language", "Ingles"}}), kFallido);
  sin_errores_internos();
  EXPECT_NE(llamada("dlgavis_fallo_u").find("HTTP 404"), std::string::npos);
  EXPECT_TRUE(llamadas("selidioma_selecciona_y_establece_idioma").empty());
  EXPECT_TRUE(llamadas("dlgokcan_lanza3Botones_u").empty());

  // No server: the failure box again, and no hang.
  servidor_->para();
  ASSERT_EQ(ejecuta({{"language", "Ingles"}}), kFallido);
  EXPECT_NE(llamada("dlgavis_fallo_u").find("cannot connect"), std::string::npos);
}

TEST_F(DescargaE2e, OversizedAnswersAreRefusedAsTooLarge) {
  const std::string idiomas = std::string(kVersion) + "/idiomas.txt";
  const std::string lista = std::string(kVersion) + "/ficheros.txt";
  struct Case {
    const char* nombre;
    std::string ruta;
    long long bytes, anunciado;  // generated by the server; bytes < 0: the real file
    const char* operacion;       // the host call that must fail
    std::string motivo;
  } cases[] = {
      // A language list is refused by its announced length, before its body
      // is read, or as soon as it passes the bound.
      {"a 10 GB language list announced", idiomas, 10'000'000'000LL, 10'000'000'000LL,
       "internet_ObtenerFicheroDeInternet_u",
       "too large: 10000000000 bytes announced, at most 1048576"},
      {"a 64 MB language list up to the close", idiomas, 64LL << 20, -1,
       "internet_ObtenerFicheroDeInternet_u", "too large: more than 1048576 bytes"},
      {"a 10 MB language list file", idiomas, -1, -1, "internet_ObtenerFicheroDeInternet_u",
       "too large: 10485760 bytes announced"},
      // The version's file list has a larger bound of its own.
      {"a 17 MB file list up to the close", lista, 17LL << 20, -1,
       "descargas_hacer_descarga_e_instalar", "too large: more than 16777216 bytes"},
  };
  escribir(version_dir() / "idiomas.txt", std::string(10u << 20, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    servidor_ = std::make_unique<druvhost::ServidorPrueba>(srv().string());
    if (c.bytes >= 0) servidor_->genera(c.ruta, c.bytes, c.anunciado);
    arranca();
    if (c.ruta == lista) escribir(version_dir() / "idiomas.txt", "Ingles\n");
    EXPECT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}}), kFallido);
    sin_errores_internos();
    std::string fallida = llamada(c.operacion);
    EXPECT_NE(fallida.find(" -> 0 "), std::string::npos) << fallida;
    EXPECT_NE(fallida.find(c.motivo), std::string::npos) << fallida;
    if (c.ruta == idiomas) {
      EXPECT_NE(llamada("dlgavis_fallo_u").find(c.motivo), std::string::npos);
      EXPECT_TRUE(llamadas("selidioma_selecciona_y_establece_idioma").empty());
    } else {
      EXPECT_EQ(llamada("dlgavis_aviso_u"), "dlgavis_aviso_u(obj, " + q(kInterrumpida) + ")");
    }
  }
}

TEST_F(DescargaE2e, AFailedFileIsReportedByItsStatusWhateverItsPage) {
  // A 404 page longer than the file the list announces.
  servidor_->responde(std::string(kVersion) + "/programas/druvcalc.dat", 404, 100000);
  arranca();
  EXPECT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}}), kFallido);
  sin_errores_internos();
  std::string descarga = llamada("descargas_hacer_descarga_e_instalar");
  EXPECT_NE(descarga.find(" -> 0 (2 of 4 files; \"HTTP 404 Test ("), std::string::npos) << descarga;
  EXPECT_EQ(descarga.find("large"), std::string::npos) << descarga;
  EXPECT_EQ(llamada("dlgavis_aviso_u"), "dlgavis_aviso_u(obj, " + q(kInterrumpida) + ")");
}

TEST_F(DescargaE2e, ATricklingServerIsGivenUp) {
  // One byte every 100 ms of a 60000-byte file: far below 1024 bytes a
  // second, although no single wait for data is long.
  servidor_->gotea(std::string(kVersion) + "/programas/druvcalc.dat", 100);
  arranca();
  EXPECT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}}, {{"DRUVHOST_RATE_WINDOW_MS", "1000"}}),
            kFallido);
  sin_errores_internos();
  std::string descarga = llamada("descargas_hacer_descarga_e_instalar");
  EXPECT_NE(descarga.find(" -> 0 (2 of 4 files; \"incomplete download: fewer than 1024 bytes in 1000 ms"),
            std::string::npos)
      << descarga;
  EXPECT_EQ(llamada("dlgavis_aviso_u"), "dlgavis_aviso_u(obj, " + q(kInterrumpida) + ")");
  EXPECT_TRUE(llamadas("sincro_EjecutaAplicacion_u").empty());
  EXPECT_FALSE(fs::exists(base_ / "Install_b/programas/druvcalc.dat"));
}

TEST_F(DescargaE2e, NoWriteLeavesTheChosenFolderThroughALink) {
  // The chosen folder holds a link "documentos" to a folder elsewhere.
  fs::path fuera = raiz_ / "fuera";
  fs::create_directories(fuera);
  fs::create_directories(base_ / "Install_b");
  std::error_code ec;
  fs::create_directory_symlink(fuera, base_ / "Install_b" / "documentos", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  arranca();
  EXPECT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}}), kFallido);
  sin_errores_internos();
  std::string descarga = llamada("descargas_hacer_descarga_e_instalar");
  EXPECT_NE(descarga.find(" -> 0 (3 of 4 files; \"cannot create the folder of documentos/Leeme "
                          "primero.txt inside the download folder\")"),
            std::string::npos)
      << descarga;
  EXPECT_TRUE(fs::is_empty(fuera));
  EXPECT_EQ(llamada("dlgavis_aviso_u"), "dlgavis_aviso_u(obj, " + q(kInterrumpida) + ")");
  EXPECT_TRUE(llamadas("sincro_EjecutaAplicacion_u").empty());
}

TEST_F(DescargaE2e, CommandLineAfterTheQuotedProgramNameIsHandedOn) {
  arranca();
  ASSERT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "cancel"}}, {}, {"uno", "dos tres"}), kCancelado);
  EXPECT_EQ(llamada("buclmain_WinMain").rfind("buclmain_WinMain(obj, " + q("uno \"dos tres\"") + ", 1, 1, ", 0),
            0u)
      << llamada("buclmain_WinMain");
}

// Rewrites the value of `clave` (a room of `ancho` characters) in a copy of
// the built druvget, as an installer-maker would: the value, then (when
// `terminador`) a NUL, then blanks up to the closing marker.
void reescribe(const fs::path& programa, const std::string& clave, std::size_t ancho,
               const std::string& valor, bool terminador) {
  std::string imagen = leer(programa);
  std::string abre = utf16le(">>>" + clave + ">>>"), cierra = utf16le("<<<" + clave + "<<<");
  std::size_t pos = imagen.find(abre);
  ASSERT_NE(pos, std::string::npos) << clave;
  ASSERT_EQ(imagen.find(abre, pos + 1), std::string::npos) << clave << " appears twice";
  std::size_t desde = pos + abre.size();
  ASSERT_EQ(imagen.compare(desde + 2 * ancho, cierra.size(), cierra), 0)
      << clave << ": the closing marker is not " << ancho << " characters after the opening one";
  std::string nuevo = utf16le(valor);
  if (terminador) nuevo += std::string(2, '\0');
  ASSERT_LE(nuevo.size(), 2 * ancho);
  while (nuevo.size() < 2 * ancho) nuevo += utf16le(" ");
  imagen.replace(desde, nuevo.size(), nuevo);
  std::ofstream(programa, std::ios::binary | std::ios::trunc) << imagen;
}

TEST_F(DescargaE2e, RewrittenConfigurationValuesTakeEffect) {
  std::string titulo169(169, 'T');
  for (std::size_t i = 0; i < titulo169.size(); i += 10) titulo169[i] = static_cast<char>('0' + i / 10 % 10);
  struct Case {
    const char* nombre;
    const char* clave;
    std::size_t ancho;
    std::string valor;
    bool terminador;
    const char* bibliotecas;  // where the libraries lie, under the program folder's parent
    int estado;
    std::string esperado;     // the value the shell receives (with a cancelled run)
  } cases[] = {
      {"a 169-character title fills its room", "titulo_aplicacion", 170, titulo169, true, "Dlls", kCancelado,
       titulo169},
      {"170 characters leave no room for the terminator", "titulo_aplicacion", 170,
       std::string(170, 'X'), false, "Dlls", kCancelado, ""},
      {"another library folder", "directorio_dlls", 60, "..\\Bibliotecas", true, "Bibliotecas", kCancelado,
       "..\\Bibliotecas"},
      {"a missing library folder leaves the program's folder current", "directorio_dlls", 60,
       "..\\NoExiste", true, "bin", kCancelado, "..\\NoExiste"},
      {"60 characters do not fit: the program's folder", "directorio_dlls", 60,
       std::string(60, 'd'), false, "bin", kCancelado, ""},
      {"no libraries where the launcher looks: the delay-load failure", "directorio_dlls", 60,
       "..\\NoExiste", true, "Dlls", 126, ""},
  };
  arranca();
  fs::path original = raiz_ / "druvget.original";
  fs::copy_file(druvget(), original);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    fs::remove(druvget());  // (not overwrite_existing: that fails on some Windows runtimes)
    fs::copy_file(original, druvget());
    reescribe(druvget(), c.clave, c.ancho, c.valor, c.terminador);
    if (HasFatalFailure()) return;
    fs::path libs = programas_ / c.bibliotecas;
    if (libs != programas_ / "Dlls") {
      fs::create_directories(libs);
      for (const std::string& lib : bibliotecas())
        fs::rename(programas_ / "Dlls" / lib, libs / lib);
    }
    EXPECT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "cancel"}}), c.estado);
    if (c.estado == kCancelado) {
      sin_errores_internos();
      std::string shell = llamada("buclmain_WinMain");
      // The three text values, in order: directorio_dlls, directorio_instalar, titulo.
      std::string dlls = std::string(c.clave) == "directorio_dlls" ? c.esperado : dlls_por_defecto();
      std::string titulo = std::string(c.clave) == "titulo_aplicacion" ? c.esperado : "";
      EXPECT_NE(shell.find(", " + q(dlls) + ", \"\", " + q(titulo) + ", \"R\", \"druvdl\""),
                std::string::npos)
          << shell;
      EXPECT_EQ(llamadas("dlgokcan_lanza3Botones_u").size(), 1u);  // the flow went on
    } else {
      EXPECT_TRUE(lineas_.empty());
    }
    if (libs != programas_ / "Dlls")
      for (const std::string& lib : bibliotecas())
        fs::rename(libs / lib, programas_ / "Dlls" / lib);
  }
}

}  // namespace

namespace {

// Replaces every occurrence of `viejo` by `nuevo` (same length) in a file;
// the number of occurrences.
int sustituye(const fs::path& fichero, const std::string& viejo, const std::string& nuevo) {
  std::string datos = leer(fichero);
  int n = 0;
  for (std::size_t p = datos.find(viejo); p != std::string::npos; p = datos.find(viejo, p + 1)) {
    datos.replace(p, nuevo.size(), nuevo);
    ++n;
  }
  std::ofstream(fichero, std::ios::binary | std::ios::trunc) << datos;
  return n;
}

std::string u16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

TEST_F(DescargaE2e, ADamagedFileListInTheLibraryIsAnInternalErrorNotACrash) {
  // The file-list block as druvdl carries it: the opening mark, the count
  // of 130 dates, ..., the first name, ..., the closing mark.
  const std::string abre = u16(17) + ">>>>>druvget>>>>>";
  const std::string cierra = u16(17) + "<<<<<druvget<<<<<";
  const std::string primer_nombre = u16(11) + "druvget.exe";
  struct Case {
    const char* nombre;
    std::string viejo, nuevo;
    const char* expresion;
  } cases[] = {
      {"wrong opening mark", abre, u16(17) + ">>>>Xdruvget>>>>>",
       "cad_es_subcadena_inicial(bloque, \">>>>>\") == CIERTO"},
      {"wrong end of the opening mark", abre, u16(17) + ">>>>>druvget>>>>X",
       "cad_es_subcadena_final(bloque, \">>>>>\") == CIERTO"},
      {"wrong closing mark", cierra, u16(17) + "<<<<<druvget<<<<X",
       "cad_es_subcadena_final(bloque, \"<<<<<\") == CIERTO"},
      {"more dates than the block holds", abre + u32(130), abre + u32(0x00FFFFFF),
       "druvsave_lee_arr_ulong(fichmem, &fechas) == CIERTO"},
      {"a name running past the end", primer_nombre, u16(0xFFFF) + "druvget.exe",
       "druvsave_lee_cadena(fichmem, &nombre) == CIERTO"},
  };
  arranca();
  fs::path biblioteca = programas_ / "Dlls" / plat::library_file_name("druvdl");
  fs::path original = raiz_ / "druvdl.original";
  fs::copy_file(biblioteca, original);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    fs::remove(biblioteca);
    fs::copy_file(original, biblioteca);
    ASSERT_GE(sustituye(biblioteca, c.viejo, c.nuevo), 1) << "the block was not found";
    ASSERT_EQ(ejecuta({{"language", "Ingles"}, {"dialog", "accept"}}), kFallido);
    std::vector<std::string> errores = llamadas("error_interno");
    bool visto = false;
    for (const std::string& e : errores) visto = visto || e.find(q(c.expresion)) != std::string::npos;
    EXPECT_TRUE(visto) << errores.size() << " internal errors, first: "
                       << (errores.empty() ? "" : errores.front());
    // Without its record the run stops before the dialog.
    EXPECT_TRUE(llamadas("dlgokcan_lanza3Botones_u").empty());
    EXPECT_TRUE(llamadas("descargas_hacer_descarga_e_instalar").empty());
  }
}

}  // namespace
