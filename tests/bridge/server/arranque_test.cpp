// End to end: parabrig's start-up failures, malformed input containers and
// service blocks, and bdcclient as people use it.
#include "puente_test_util.h"

#include "com32x64/cx_mcserv.h"
#include "platform/shared_memory.h"
#include "platform/time.h"
#include "platform/window.h"

namespace puente {
namespace {

using bdcc::Valor;

constexpr std::int32_t OK = 1, ERROR = 3;

class Arranque : public PuenteTest {
 protected:
  bdcc::Cliente cliente_;
};

// Bad command lines end the server with exit code 0, with the box the table
// names (caption: the whole command line) or silently.
TEST_F(Arranque, StartUpFailures) {
  std::string err;
  ASSERT_TRUE(cliente_.abre(&err)) << err;
  const std::string lib = libreria("bdcstandin");
  const std::string hwnd = std::to_string(cliente_.ventana());
  const struct {
    std::vector<std::string> args;
    std::string caja;  // "" for none
  } casos[] = {
      {{}, "\tparabrig_err_cmdline"},
      {{lib}, lib + "\tparabrig_err_cmdline"},
      {{lib, "svc"}, lib + " svc\tparabrig_err_hwnd_client"},
      {{lib, "svc", hwnd + "a"}, lib + " svc " + hwnd + "a\tparabrig_err_hwnd_client"},
      {{lib, "svc", "4000000000"}, lib + " svc 4000000000\tparabrig_err_hwnd_client"},
      {{"/nonexistent/libnada.so", "svc", hwnd}, ""},
      {{"libm.so.6", "svc", hwnd}, ""},  // loads, but has no Bdc functions
  };
  for (const auto& c : casos) {
    fs::remove(log_);
    bdcc::Cliente cli;
    ASSERT_TRUE(cli.arranca_sin_esperar(parabrig(), c.args));
    int codigo = -1;
    ASSERT_TRUE(cli.espera_fin(10000, &codigo)) << c.caja;
    EXPECT_EQ(codigo, 0) << c.caja;
    EXPECT_EQ(cajas(), c.caja.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{c.caja});
  }
}

// A library path with blanks is one argument; a fourth argument is ignored.
TEST_F(Arranque, QuotedLibraryPathAndFourthArgument) {
  const fs::path con_blancos = dir_ / "carpeta con blancos";
  fs::create_directories(con_blancos);
  const fs::path copia = con_blancos / plat::library_file_name("bdcstandin");
  fs::copy_file(libreria("bdcstandin"), copia);
  std::string err;
  ASSERT_TRUE(cliente_.abre(&err)) << err;
  cliente_.prepara_servicio(servicio());
  ASSERT_TRUE(cliente_.arranca_sin_esperar(
      parabrig(), {copia.string(), servicio(), std::to_string(cliente_.ventana()), "sobra"}));
  ASSERT_TRUE(cliente_.espera_servicio(&err)) << err;
  EXPECT_EQ(lineas(cliente_.comando(206, {})), std::vector<std::string>{"result_long = L:2"});
  cliente_.comando(1, {});
  int codigo = -1;
  ASSERT_TRUE(cliente_.espera_fin(10000, &codigo));
  EXPECT_EQ(codigo, 1);
  EXPECT_EQ(cajas(), std::vector<std::string>{});
}

// Container bytes built by hand.
struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& nombre(const std::string& n) {
    b.push_back(static_cast<std::uint8_t>(n.size() + 1));
    b.insert(b.end(), n.begin(), n.end());
    b.push_back(0);
    return *this;
  }
  Bytes& texto(const std::string& t) { b.insert(b.end(), t.begin(), t.end()); return *this; }
};

class EntradaMala : public PuenteTest {
 protected:
  void SetUp() override {
    PuenteTest::SetUp();
    std::string err;
    ASSERT_TRUE(cliente_.abre(&err)) << err;
    ASSERT_TRUE(cliente_.arranca(parabrig(), libreria("bdcstandin"), servicio(), &err)) << err;
    cliente_vivo_ = true;
  }
  void TearDown() override {
    cliente_.comando(1, {});
    int codigo = -1;
    EXPECT_TRUE(cliente_.espera_fin(10000, &codigo));
    EXPECT_EQ(codigo, 1);
    cliente_vivo_ = false;
    PuenteTest::TearDown();
  }
  bdcc::Cliente cliente_;
};

const char kLimites[] = "(comdat->offset + tam) <= comdat->ocupado";

// Malformed input containers never crash the server: each is reported as
// stated and the command reads what could be read.
TEST_F(EntradaMala, MalformedContainers) {
  const std::string nombre_largo(254, 'x');  // a length byte of 255
  struct Caso {
    const char* que;
    std::uint32_t cmd;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> salida;
    const char* assert_;  // expected report, or null for none
  };
  std::vector<Caso> casos = {
      {"well formed", 212, Bytes().u32(1).u8(6).nombre("p0").u32(8).texto("ABPH.1$").u8(0).b,
       {"hConc = L:1"}, nullptr},
      {"truncated text", 212, Bytes().u32(1).u8(6).nombre("p0").u32(10).texto("ABC").b,
       {"hConc = L:0"}, kLimites},
      {"truncated long", 207, Bytes().u32(1).u8(3).nombre("p0").u8(1).u8(0).b,
       {"result_long = L:3"}, kLimites},
      {"count above the values", 207, Bytes().u32(2).u8(3).nombre("p0").u32(1).b,
       {"result_long = L:2"}, kLimites},
      {"truncated count", 207, Bytes().u8(1).u8(0).b, {"result_long = L:3"}, kLimites},
      {"count of 2^32-1", 207, Bytes().u32(0xFFFFFFFF).u8(3).nombre("p0").u32(1).b,
       {"result_long = L:2"}, kLimites},
      {"name length 0", 207, Bytes().u32(1).u8(3).u8(0).u32(1).b, {"result_long = L:2"}, nullptr},
      {"name length 255", 207, Bytes().u32(1).u8(3).nombre(nombre_largo).u32(1).b,
       {"result_long = L:2"}, nullptr},
      {"unknown type 0", 209, Bytes().u32(2).u8(0).nombre("a").u8(3).nombre("p1").u32(1).b,
       {"rotulo = T:Centro"}, "valor->tipoDato != com32x64_tipoDato_desconocido"},
      {"type above 10", 209, Bytes().u32(2).u8(77).nombre("a").u8(3).nombre("p1").u32(2).b,
       {"rotulo = T:Sur"}, nullptr},
      {"long where a text is read", 212, Bytes().u32(1).u8(3).nombre("p0").u32(5).b,
       {"hConc = L:0"}, nullptr},
  };
  // Codes the bridge never writes are stepped over as their layout says: a
  // value of each stands as the scope of 231, before a language the library
  // refuses ("xx"), so a misplaced cursor would read no language and get a
  // text.
  const std::vector<std::vector<std::uint8_t>> ajenos = {
      Bytes().u8(1).nombre("c1").u8(0x7F).b,
      Bytes().u8(2).nombre("c2").u8(1).u8(2).b,
      Bytes().u8(7).nombre("c7").u32(3).u8(1).u8(2).u8(3).b,
      Bytes().u8(8).nombre("c8").u32(1).u32(2).b,
      Bytes().u8(9).nombre("c9").u32(2).u32(7).u32(7).u32(1).u8(65).u32(0).b,
      Bytes().u8(10).nombre("c10").u32(1).u32(0).u32(3).texto("abc").b,
  };
  for (const auto& ajeno : ajenos) {
    Bytes b;
    b.u32(5).u8(3).nombre("p0").u32(1).u8(3).nombre("p1").u32(1).u8(3).nombre("p2").u32(2);
    b.b.insert(b.b.end(), ajeno.begin(), ajeno.end());
    b.u8(6).nombre("p4").u32(3).texto("xx").u8(0);
    const std::vector<std::uint8_t> bytes = b.b;
    b.b.resize(b.b.size() - 3);
    b.texto("es").u8(0);
    casos.push_back({"code before a refused language", 231, bytes, {"texto_pliego = T:(null)"},
                     nullptr});
    casos.push_back({"code before an accepted language", 231, b.b,
                     {"texto_pliego = T:Medicion y abono: por metro cubico realmente vertido. "
                      "Hormigon para armar HA (familia parametrica)."},
                     nullptr});
  }
  for (const auto& c : casos) {
    fs::remove(log_);
    const bdcc::Respuesta r = cliente_.comando_bytes(c.cmd, c.bytes);
    EXPECT_EQ(r.resultado, OK) << c.que;
    EXPECT_EQ(lineas(r), c.salida) << c.que;
    if (c.assert_) {
      EXPECT_TRUE(hubo_assert(c.assert_)) << c.que;
    } else {
      EXPECT_EQ(cajas(), std::vector<std::string>{}) << c.que;
    }
    ASSERT_TRUE(cliente_.servidor_vivo()) << c.que;
  }
  EXPECT_EQ(lineas(cliente_.comando(206, {})), std::vector<std::string>{"result_long = L:2"});

  // A block whose size header claims more bytes than the block has: only
  // the block's own bytes are read.
  fs::remove(log_);
  const std::uint32_t miente = 1u << 30;
  const bdcc::Respuesta r =
      cliente_.comando_bytes(207, bdcc::codifica({Valor::Long("p0", 1)}), 0, &miente);
  EXPECT_EQ(r.resultado, OK);
  EXPECT_EQ(lineas(r), std::vector<std::string>{"result_long = L:2"});
  ASSERT_TRUE(cliente_.servidor_vivo());
}

// Input blocks that are missing or named differently by the message.
TEST_F(EntradaMala, MissingAndMismatchedInputBlocks) {
  // A block that does not exist: the command runs without input.
  bdcc::Respuesta r = cliente_.comando_bloque(214, 777777);
  EXPECT_EQ(r.resultado, ERROR);
  EXPECT_TRUE(hubo_assert("(shared_MCCom) != 0"));
  EXPECT_TRUE(hubo_assert("(comdat) != 0"));

  // The message names another block than the service block: reported, and
  // the service block's number is the one used.
  fs::remove(log_);
  r = cliente_.comando_bytes(207, bdcc::codifica({Valor::Long("p0", 1)}), 555);
  EXPECT_EQ(r.resultado, OK);
  EXPECT_EQ(lineas(r), std::vector<std::string>{"result_long = L:2"});
  EXPECT_TRUE(hubo_assert("mcserv->id_bloque_MCCom_entrada == id_bloque_MCCom_entrada"));

  // Commands with inputs that came without any, and 210/213 misuse.
  const struct {
    std::uint32_t cmd;
    std::vector<Valor> in;
    const char* expr;
  } casos[] = {
      {212, {}, "(comdat) != 0"},
      {231, {}, "(comdat) != 0"},
      {210, {Valor::Enteros("p0", {0})}, "num_valores == num_opciones"},
      {210, {Valor::Enteros("p0", {0, 0, 0})}, "num_valores == num_opciones"},
      {213, {Valor::Cadena("p0", "ABPH.1aaa"), Valor::Long("p1", 0)}, "tam > 0"},
  };
  for (const auto& c : casos) {
    fs::remove(log_);
    r = cliente_.comando(c.cmd, c.in);
    EXPECT_EQ(r.resultado, ERROR) << c.cmd;
    EXPECT_TRUE(r.salidas.empty()) << c.cmd;
    EXPECT_TRUE(hubo_assert(c.expr)) << c.expr;
  }

  // Short option arrays reach the library padded with zeros, and a
  // too-small 213 array is not overrun.
  fs::remove(log_);
  ASSERT_EQ(lineas(cliente_.comando(212, {Valor::Cadena("p0", "ABPH.1$")})),
            std::vector<std::string>{"hConc = L:1"});
  r = cliente_.comando(218, {Valor::Long("p0", 1), Valor::Enteros("p1", {1})});
  EXPECT_EQ(lineas(r), (std::vector<std::string>{"resultado = L:1", "resultado = L:1"}));
  r = cliente_.comando(213, {Valor::Cadena("p0", "ABPH.1ecb"), Valor::Long("p1", 1)});
  EXPECT_EQ(lineas(r), (std::vector<std::string>{"hConc = L:2", "opcl = B:04000000"}));
  EXPECT_EQ(cajas(), std::vector<std::string>{});
}

// A service block left with a counter below 100 is reset to 100 at start;
// one above keeps counting from where it was.
TEST_F(Arranque, StaleServiceBlockCounter) {
  for (std::uint32_t contador : {57u, 250u}) {
    const std::string svc = servicio() + "_" + std::to_string(contador);
    char* n = cx_mcserv_nombre_bloque(svc.c_str());
    const std::string nombre = n;
    i_free(&n);
    plat::MappingStatus st;
    auto* m = plat::create_file_mapping(nombre, 4 + cx_mcserv_TAM, &st);
    ASSERT_NE(m, nullptr);
    auto* v = static_cast<std::uint8_t*>(plat::map_view(m));
    ASSERT_NE(v, nullptr);
    cx_le_pon_u32(v, cx_mcserv_TAM);
    cx_le_pon_u32(v + 4 + cx_mcserv_OFF_SIGUIENTE_BLOQUE, contador);
    cx_le_pon_u32(v + 4 + cx_mcserv_OFF_DISPONIBLE, 1);  // stale: nobody serves it
    cx_le_pon_u32(v + 4 + cx_mcserv_OFF_HWND_SERVIDOR, 0);

    bdcc::Cliente cli;
    std::string err;
    ASSERT_TRUE(cli.abre(&err)) << err;
    ASSERT_TRUE(cli.arranca(parabrig(), libreria("bdcstandin"), svc, &err)) << err;
    plat::unmap_view(v);
    plat::close_file_mapping(m);
    const bdcc::Respuesta r = cli.comando(204, {});
    EXPECT_EQ(r.resultado, OK);
    EXPECT_EQ(r.bloque_salida, contador < 100 ? 100u : contador) << contador;
    EXPECT_EQ(palabra(cli.mcserv(), cx_mcserv_OFF_SIGUIENTE_BLOQUE), r.bloque_salida + 1);
    cli.comando(1, {});
    int codigo = -1;
    EXPECT_TRUE(cli.espera_fin(10000, &codigo));
  }
}

// bdcclient: the conversation a new user runs from the README.
class Bdcclient : public PuenteTest {
 protected:
  struct Salida {
    int codigo = -1;
    std::string out, err;
  };
  // Runs bdcclient; it is told where parabrig is unless it would find that
  // one by itself (the 32-bit half of its own build tree).
  Salida corre(const std::vector<std::string>& args) {
    std::error_code ec;
    const bool propio = fs::equivalent(bin32(), fs::path(bin64()) / ".." / "bridge32" / "bin", ec);
    plat::set_env("PARABRIG", propio ? std::nullopt : std::optional<std::string>(parabrig()));
    const std::string prog = bin64() + "/" + plat::program_file_name("bdcclient");
    std::vector<std::string> argv = {prog};
    argv.insert(argv.end(), args.begin(), args.end());
    plat::ChildOutput o{(dir_ / "out").string(), (dir_ / "err").string()};
    plat::ChildProcess c = plat::start_child(prog, argv, o);
    Salida s;
    EXPECT_TRUE(c.started);
    if (!plat::wait_child(c, 60000)) {
      plat::kill_child(c);
      plat::wait_child(c, 5000);
      ADD_FAILURE() << "bdcclient did not end";
    }
    s.codigo = c.exit_status;
    s.out = lee_fichero(o.stdout_path);
    s.err = lee_fichero(o.stderr_path);
    return s;
  }
};

// Exactly the conversation and the output the README shows.
TEST_F(Bdcclient, ConversationFromTheReadme) {
  const Salida s = corre({libreria("bdcstandin"), servicio(), "--", "212", "T:ABPH.1$", "--",
                          "214", "$hConc", "--", "216", "$hConc", "L:1", "--", "215", "$hConc",
                          "L:1", "--", "217", "$hConc", "L:1", "L:1", "--", "219", "$hConc",
                          "B:0,1,0", "--", "227", "$hConc", "--", "226", "$hConc", "--", "230",
                          "$hConc"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err, "");
  const std::string readme = lee_fichero(fs::path(TT_SOURCE_DIR_DEFAULT) / "README.md");
  const std::string inicio = "    cmd 212 -> OK\n", fin = "    parabrig exit 1\n";
  const std::size_t i = readme.find(inicio), j = readme.find(fin, i);
  ASSERT_NE(i, std::string::npos);
  ASSERT_NE(j, std::string::npos);
  std::string esperado;
  std::istringstream lineas_readme(readme.substr(i, j + fin.size() - i));
  for (std::string l; std::getline(lineas_readme, l);) esperado += l.substr(4) + "\n";
  EXPECT_EQ(s.out, esperado);
  EXPECT_NE(s.out.find("  precio = D:55.12\n"), std::string::npos);
}

TEST_F(Bdcclient, EndingsAndFailures) {
  const std::string lib = libreria("bdcstandin");
  const struct {
    std::vector<std::string> args;
    int codigo;
    std::string out;
    std::string err;  // a piece of standard error ("" for none at all)
  } casos[] = {
      {{lib, servicio()}, 0, "parabrig exit 1\n", ""},
      {{lib, servicio(), "--", "100"}, 0, "cmd 100 -> OK\nparabrig exit 0\n", ""},
      {{lib, servicio(), "--", "1"}, 0, "cmd 1 -> OK\nparabrig exit 1\n", ""},
      {{lib, servicio(), "--", "240"}, 0, "cmd 240 -> ERROR\nparabrig exit 1\n", ""},
      {{lib, servicio(), "--", "100", "--", "204"}, 1, "cmd 100 -> OK\nparabrig exit 0\n",
       "the server has stopped; command 204 not sent"},
      {{lib, servicio(), "--", "214", "$hConc"}, 1, "parabrig exit 1\n",
       "no earlier command produced an output named 'hConc'"},
      {{lib, servicio(), "--", "214", "L:x"}, 2, "", "bad 32-bit integer in 'L:x'"},
      {{lib}, 2, "", "usage: bdcclient LIBRARY SERVICE"},
      {{(dir_ / "nada.so").string(), servicio()}, 1, "",
       "parabrig ended before its service was ready (exit 0)"},
  };
  for (const auto& c : casos) {
    const Salida s = corre(c.args);
    const std::string que = testing::PrintToString(c.args);
    EXPECT_EQ(s.codigo, c.codigo) << que << s.err;
    EXPECT_EQ(s.out, c.out) << que;
    if (c.err.empty())
      EXPECT_EQ(s.err, "") << que;
    else
      EXPECT_NE(s.err.find(c.err), std::string::npos) << que << ": " << s.err;
  }
}

// With COM32X64_DEBUG set, even empty, the server traces each command's end
// and result; without it nothing is traced (the cases above see an empty
// standard error).
TEST_F(Bdcclient, TraceWhenAsked) {
  plat::set_env("COM32X64_DEBUG", std::string());
  const Salida s = corre({libreria("bdcstandin"), servicio(), "--", "204", "--", "240"});
  plat::set_env("COM32X64_DEBUG", std::nullopt);
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.out, "cmd 204 -> OK\n  result_long = L:1252\ncmd 240 -> ERROR\nparabrig exit 1\n");
  const std::string fin = " FIN COMANDO " + servicio() + " id_comando: ";
  EXPECT_NE(s.err.find(fin + "204\n    Resultado     OK\n    id_datos_salida_comando = 100\n\n"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.err.find(fin + "240\n    Resultado     ERROR\n"), std::string::npos);
}

// Killing the client takes its window away; the server notices within
// about 5 seconds and ends.
TEST_F(Bdcclient, KilledClientEndsTheServer) {
  plat::set_env("PARABRIG", parabrig());
  const std::string prog = bin64() + "/" + plat::program_file_name("bdcclient");
  std::vector<std::string> argv = {prog, libreria("bdcstandin"), servicio()};
  for (int i = 0; i < 50000; ++i) argv.insert(argv.end(), {"--", "204"});
  plat::ChildOutput o{(dir_ / "out").string(), (dir_ / "err").string()};
  plat::ChildProcess c = plat::start_child(prog, argv, o);
  ASSERT_TRUE(c.started);

  // Wait for the service to answer commands, then kill the client.
  char* n = cx_mcserv_nombre_bloque(servicio().c_str());
  const std::string nombre = n;
  i_free(&n);
  plat::WindowHandle servidor = 0;
  plat::FileMappingHandle m = nullptr;
  std::uint8_t* v = nullptr;
  const std::uint32_t inicio = plat::tick_count();
  while (plat::tick_count() - inicio < 15000) {
    if (!m) m = plat::open_file_mapping(nombre);
    if (m && !v) v = static_cast<std::uint8_t*>(plat::map_view(m));
    if (v && palabra(v + 4, cx_mcserv_OFF_BLOQUE_SALIDA) >= 100) {
      servidor = palabra(v + 4, cx_mcserv_OFF_HWND_SERVIDOR);
      break;
    }
    plat::sleep_ms(5);
  }
  ASSERT_NE(servidor, 0u);
  ASSERT_TRUE(plat::is_window(servidor));
  ASSERT_TRUE(plat::kill_child(c));
  ASSERT_TRUE(plat::wait_child(c, 5000));
  const std::uint32_t muerto = plat::tick_count();
  while (plat::is_window(servidor) && plat::tick_count() - muerto < 9000) plat::sleep_ms(20);
  EXPECT_FALSE(plat::is_window(servidor));
  EXPECT_LT(plat::tick_count() - muerto, 7000u);
  // It ended by itself, not by command: the service was never told to stop.
  EXPECT_EQ(cx_le_u16(v + 4 + cx_mcserv_OFF_PARADA), 0u);
  plat::unmap_view(v);
  plat::close_file_mapping(m);
}

}  // namespace
}  // namespace puente
