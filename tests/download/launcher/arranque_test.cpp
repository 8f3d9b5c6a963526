// druvget: the command line after the program name, the library folder, and
// the real program run from a copy with a test shell in its library folder,
// its configuration block rewritten in the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "arranque.h"
#include "platform/dynlib.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "textou.h"

namespace fs = std::filesystem;
using namespace druv;

namespace {

TEST(CommandLine, SkipsTheProgramName) {
  struct Caso {
    const char16_t* linea;
    const char16_t* resto;
  };
  const Caso casos[] = {
      {u"\"C:\\Program Files\\Druv\\druvget.exe\" -a \"b c\"", u"-a \"b c\""},
      {u"druvget.exe   uno dos", u"uno dos"},
      {u"druvget", u""},
      {u"\"sin cierre de comillas", u""},
      {u"\"\"  x", u"x"},
      {u"prog\t\x01\x1f rest ", u"rest "},
      {u"  espacio", u"espacio"},  // a leading blank ends an empty name
      {u"", u""},
  };
  for (const Caso& k : casos) EXPECT_EQ(vista_u(salta_nombre_programa(k.linea)), vista_u(k.resto)) << utf8_de_utf16(k.linea);
  EXPECT_EQ(vista_u(salta_nombre_programa(nullptr)), u"");
  // POSIX has no show mode for a program to ask: always the default (10).
  // On Windows the starter's request comes through: one of the SW_ values.
  if (plat::path_separator() == '/')
    EXPECT_EQ(modo_presentacion(), 10);
  else
    EXPECT_TRUE(modo_presentacion() >= 0 && modo_presentacion() <= 11) << modo_presentacion();
}

struct Temporal {
  fs::path dir;
  Temporal() {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("druvget test " + std::to_string(plat::process_id()) + "_" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Temporal() { fs::remove_all(dir); }
};

TEST(Folders, LibraryFolderRelativeToTheProgramWithFallback) {
  Temporal t;
  fs::create_directories(t.dir / "app" / "bin");
  fs::create_directories(t.dir / "app" / "Dlls");
  fs::create_directories(t.dir / "otro");
  std::string antes = plat::current_directory();
  std::string programa = (t.dir / "app" / "bin" / "druvget").string();
  struct Caso {
    const char* que;
    std::string ruta;
    std::u16string dlls;
    fs::path esperada;
  };
  const Caso casos[] = {
      {"default", programa, u"../Dlls", t.dir / "app" / "Dlls"},
      {"backslashes", programa, u"..\\Dlls", t.dir / "app" / "Dlls"},
      {"missing folder", programa, u"../NoExiste", t.dir / "app" / "bin"},
      {"empty value", programa, u"", t.dir / "app" / "bin"},
      {"absolute", programa, utf16_de_utf8((t.dir / "otro").string()), t.dir / "otro"},
      {"no separator in the path", "druvget", u"../Dlls", t.dir / "app" / "Dlls"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    plat::set_current_directory((t.dir / "app" / "bin").string());
    EXPECT_EQ(establece_carpetas(k.ruta, k.dlls), fs::canonical(k.esperada).string());
  }
  plat::set_current_directory(antes);
}

// ---- the real program ----

std::vector<char> lee(const fs::path& p) {
  std::ifstream i(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(i), {});
}

// Rewrites the value of a text entry in an image: the value's characters,
// then (when `terminado`) its terminator, then blanks up to the room's end.
// The entry must occur exactly once.
void reescribe(std::vector<char>& imagen, const std::u16string& clave, std::size_t ancho,
               const std::u16string& valor, bool terminado = true) {
  std::u16string marca = u">>>" + clave + u">>>";
  std::string patron;
  for (char16_t c : marca) patron += static_cast<char>(c & 0xFF), patron += static_cast<char>(c >> 8);
  std::string_view v(imagen.data(), imagen.size());
  std::size_t pos = v.find(patron);
  ASSERT_NE(pos, std::string_view::npos) << "marker not in the image";
  ASSERT_EQ(v.find(patron, pos + 1), std::string_view::npos) << "marker twice in the image";
  ASSERT_LE(valor.size() + (terminado ? 1 : 0), ancho);
  std::u16string sala = valor;
  if (terminado) sala += u'\0';
  sala.resize(ancho, u' ');
  std::size_t p = pos + patron.size();
  for (char16_t c : sala) imagen[p++] = static_cast<char>(c & 0xFF), imagen[p++] = static_cast<char>(c >> 8);
}

// The file names of the program and of the libraries on this platform.
std::string programa_druvget() { return plat::program_file_name("druvget"); }
std::string lib_host() { return plat::library_file_name("druvhost"); }
std::string lib_druvdl() { return plat::library_file_name("druvdl"); }

struct Ejecucion {
  int estado = -1;
  std::map<std::string, std::string> dado;  // what the shell was given
  std::string error;                        // standard error
};

// An installed copy of druvget: <dir>/mi app/bin/druvget, libraries in
// <dir>/mi app/Dlls (the folder has a blank, so the program name is quoted
// in the command line).
struct Instalacion {
  Temporal t;
  fs::path app = t.dir / "mi app";
  fs::path bin = app / "bin", dlls = app / "Dlls";
  std::vector<char> imagen = lee(DRUVTEST_DRUVGET);
  Instalacion() {
    fs::create_directories(bin);
    fs::create_directories(dlls);
    fs::create_directories(t.dir / "otro");
  }
  void pon(const char* fichero, const fs::path& dir, const std::string& nombre) {
    fs::copy_file(fichero, dir / nombre, fs::copy_options::overwrite_existing);
  }
  Ejecucion ejecuta(const std::vector<std::string>& args, bool llama_principal = false) {
    {
      std::ofstream o(bin / programa_druvget(), std::ios::binary | std::ios::trunc);
      o.write(imagen.data(), static_cast<std::streamsize>(imagen.size()));
    }
    fs::permissions(bin / programa_druvget(), fs::perms::owner_all);
    std::string salida = (t.dir / "dado.txt").string(), error = (t.dir / "error.txt").string();
    fs::remove(salida);
    plat::set_env("DRUVTEST_SHELL_SALIDA", salida);
    plat::set_env("DRUVTEST_SHELL_PRINCIPAL", llama_principal ? std::optional<std::string>("1") : std::nullopt);
    std::string programa = (bin / programa_druvget()).string();
    std::vector<std::string> argv = {programa};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string antes = plat::current_directory();
    plat::set_current_directory((t.dir / "otro").string());  // started from another folder
    plat::ChildProcess hijo = plat::start_child(programa, argv, {"", error});
    plat::set_current_directory(antes);
    Ejecucion e;
    if (hijo.started && !plat::wait_child(hijo, 60000)) {
      plat::kill_child(hijo);
      plat::wait_child(hijo, 10000);
      ADD_FAILURE() << "druvget did not end";
    }
    e.estado = hijo.started && hijo.ended ? hijo.exit_status : -1;
    std::ifstream d(salida);
    for (std::string l; std::getline(d, l);) {
      auto eq = l.find('=');
      if (eq != std::string::npos) e.dado[l.substr(0, eq)] = l.substr(eq + 1);
    }
    std::stringstream ss;
    ss << std::ifstream(error).rdbuf();
    e.error = ss.str();
    return e;
  }
};

TEST(Launcher, HandsTheShellTheConfigurationInOrder) {
  Instalacion i;
  i.pon(DRUVTEST_SHELL, i.dlls, lib_host());
  Ejecucion e = i.ejecuta({"a b", "c"});
  ASSERT_EQ(e.estado, 7) << e.error;
  std::map<std::string, std::string> esperado = {
      {"cwd", fs::canonical(i.dlls).string()},
      {"instancia", "1"},
      {"linea", "\"a b\" c"},
      {"valores", "1,1,1"},
      {"nombre", "druvget"},
      {"funciones", "1,1,1"},
      {"instalador", ">>>instalador>>>No<<<instalador<<<"},
      {"pregunta", ">>>instalador_pregunta_idioma>>>No<<<instalador_pregunta_idioma<<<"},
      {"idioma", "0"},
      {"fecha", "0x00000000<<<fecha<<<"},
      {"modo", "0"},
      {"dlls", plat::path_separator() == '/' ? "../Dlls" : "..\\Dlls"},
      {"instalar", ""},
      {"titulo", ""},
      {"version", "R"},
      {"dll", "druvdl"},
      {"reservado", "0"},
  };
  EXPECT_EQ(e.dado, esperado);
}

TEST(Launcher, UsesValuesRewrittenInTheFinishedImage) {
  struct Caso {
    const char* que;
    std::u16string titulo;
    bool terminado;
    std::u16string dlls;
    const char* carpeta_lib;    // where the test shell lies, under the app folder
    std::string titulo_dado;
    const char* cwd;
  };
  const std::u16string t169(169, u'T'), t170(170, u'T');
  const Caso casos[] = {
      {"169 characters fit", t169, true, u"../Libs", "Libs", std::string(169, 'T'), "Libs"},
      {"170 characters do not", t170, false, u"../Dlls", "Dlls", "", "Dlls"},
      {"Windows separators", u"Título", true, u"..\\Dlls", "Dlls", "Título", "Dlls"},
      {"missing library folder", u"x", true, u"../NoExiste", "bin", "x", "bin"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    Instalacion i;
    fs::create_directories(i.app / k.carpeta_lib);
    i.pon(DRUVTEST_SHELL, i.app / k.carpeta_lib, lib_host());
    reescribe(i.imagen, u"titulo_aplicacion", 170, k.titulo, k.terminado);
    reescribe(i.imagen, u"directorio_dlls", 60, k.dlls);
    Ejecucion e = i.ejecuta({});
    ASSERT_EQ(e.estado, 7) << e.error;
    EXPECT_EQ(e.dado["titulo"], k.titulo_dado);
    EXPECT_EQ(e.dado["dlls"], utf8_de_utf16(k.dlls));
    EXPECT_EQ(e.dado["cwd"], fs::canonical(i.app / k.cwd).string());
    EXPECT_EQ(e.dado["linea"], "");
  }
}

// Each marker entry lies once in its image, so a tool can rewrite it.
TEST(Launcher, ImagesCarryEachEntryOnce) {
  std::vector<char> druvget = lee(DRUVTEST_DRUVGET), druvdl = lee(DRUVTEST_DRUVDL);
  std::string_view imagen(druvget.data(), druvget.size());
  std::size_t anterior = 0;
  for (const char16_t* clave : {u"version", u"fecha", u"instalador_pregunta_idioma", u"instalador", u"idioma",
                                u"modo", u"titulo_aplicacion", u"directorio_instalar", u"directorio_dlls"}) {
    SCOPED_TRACE(utf8_de_utf16(clave));
    std::vector<char> copia = druvget;
    reescribe(copia, clave, 0, u"", false);
    std::string patron;  // the opening marker in UTF-16LE
    for (char16_t c : u">>>" + std::u16string(clave) + u">>>") patron += static_cast<char>(c), patron += '\0';
    std::size_t pos = imagen.find(patron);
    EXPECT_GT(pos, anterior) << "entries out of order";
    anterior = pos;
  }
  reescribe(druvdl, u"servidor_descarga", 100, u"127.0.0.1:8080");
}

TEST(Launcher, MissingLibraryOrFunctionEndsTheProcess) {
  struct Caso {
    const char* que;
    const char* host;  // host library put in Dlls (null: none)
    bool druvdl;       // put druvdl's library there too
    bool principal;    // the shell calls the entry point
    int estado;
    std::string mensaje;
  };
  const Caso casos[] = {
      {"no host library", nullptr, false, false, 126,
       "delay-load failure: cannot load library '" + lib_host() + "'"},
      {"host lacks the shell", DRUVTEST_SIN_FUNCIONES, false, false, 127,
       "delay-load failure: function 'buclmain_WinMain' not found in library '" + lib_host() + "'"},
      {"no druvdl at the first call", DRUVTEST_SHELL, false, true, 126,
       "delay-load failure: cannot load library '" + lib_druvdl() + "'"},
      {"druvdl bound, its host lacks a function", DRUVTEST_SHELL, true, true, 127,
       "delay-load failure: function 'dpacerca_cierraDialogoSplash' not found in library '" + lib_host() +
           "'"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.que);
    Instalacion i;
    if (k.host) i.pon(k.host, i.dlls, lib_host());
    if (k.druvdl) i.pon(DRUVTEST_DRUVDL, i.dlls, lib_druvdl());
    Ejecucion e = i.ejecuta({}, k.principal);
    EXPECT_EQ(e.estado, k.estado);
    EXPECT_NE(e.error.find(k.mensaje), std::string::npos) << e.error;
  }
}

}  // namespace
