// End to end: pairs of one user independent of each other, and peers that
// misbehave (a stopped pair, a program that never reads its answers, a
// second server on a name in use, names the board cannot hold).
#include "puente_test_util.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include "com32x64/cx_reg.h"
#include "platform/object_namespace.h"
#include "platform/time.h"
#include "platform/window.h"

namespace puente {
namespace {

constexpr std::int32_t OK = 1;
const std::vector<std::string> kRespuesta204 = {"result_long = L:1252"};

class Aislamiento : public PuenteTest {
 protected:
  void TearDown() override {
    if (cliente_.servidor_vivo()) {
      cliente_.comando(1, {});
      int codigo = -1;
      EXPECT_TRUE(cliente_.espera_fin(10000, &codigo));
    }
    PuenteTest::TearDown();
  }
  void arranca(const std::string& svc) {
    std::string err;
    ASSERT_TRUE(cliente_.abre(&err)) << err;
    ASSERT_TRUE(cliente_.arranca(parabrig(), libreria("bdcstandin"), svc, &err)) << err;
    cliente_.espera_respuesta(5000);
  }
  std::string programa(const std::string& base) const {
    return bin64() + "/" + plat::program_file_name(base);
  }
  // Waits until `fichero` holds `texto` (the output of a child).
  bool espera_texto(const fs::path& fichero, const std::string& texto) const {
    for (int i = 0; i < 1500; ++i) {
      if (lee_fichero(fichero).find(texto) != std::string::npos) return true;
      plat::sleep_ms(10);
    }
    return false;
  }
  bdcc::Cliente cliente_;
};

#ifndef _WIN32
// A child that is let run again and ended whatever way the test leaves.
struct HijoDetenible {
  plat::ChildProcess hijo;
  ~HijoDetenible() {
    if (!hijo.started || hijo.ended) return;
    kill(static_cast<pid_t>(hijo.pid), SIGCONT);
    plat::kill_child(hijo);
    plat::wait_child(hijo, 10000);
  }
};

// Another pair of the same user, stopped (as a debugger or Ctrl-Z stops
// it) at forty different moments of its conversation: this pair's commands
// are answered every time.
TEST_F(Aislamiento, AStoppedPairDoesNotHoldUpAnother) {
  plat::set_env("PARABRIG", parabrig());
  const std::string prog = programa("bdcclient");
  // A name of its own: its server ends by itself after the test.
  const std::string otro_svc = "par_" + nombre_;
  std::vector<std::string> argv = {prog, libreria("bdcstandin"), otro_svc};
  for (int i = 0; i < 50000; ++i) argv.insert(argv.end(), {"--", "204"});
  HijoDetenible guarda;
  guarda.hijo =
      plat::start_child(prog, argv, {(dir_ / "otro.out").string(), (dir_ / "otro.err").string()});
  plat::ChildProcess& otro = guarda.hijo;
  ASSERT_TRUE(otro.started);
  ASSERT_NO_FATAL_FAILURE(arranca(servicio()));
  ASSERT_TRUE(espera_texto(dir_ / "otro.out", "cmd 204 -> OK")) << lee_fichero(dir_ / "otro.err");
  for (int vuelta = 0; vuelta < 40; ++vuelta) {
    plat::sleep_ms(static_cast<unsigned>(vuelta % 4));
    ASSERT_EQ(kill(static_cast<pid_t>(otro.pid), SIGSTOP), 0);
    for (int i = 0; i < 10; ++i) {
      const bdcc::Respuesta r = cliente_.comando(204, {});
      ASSERT_EQ(r.resultado, OK) << "round " << vuelta << ": " << r.error;
      ASSERT_EQ(lineas(r), kRespuesta204);
    }
    ASSERT_EQ(kill(static_cast<pid_t>(otro.pid), SIGCONT), 0);
  }
}

// A server that stops answering (stopped like a debugger stops it): the
// command is given up after the client's time limit with a message, and
// once the server runs again the conversation goes on.
TEST_F(Aislamiento, AStoppedServerTimesTheCommandOut) {
  ASSERT_NO_FATAL_FAILURE(arranca(servicio()));
  cliente_.espera_respuesta(300);
  const auto servidor = static_cast<pid_t>(cliente_.pid_servidor());
  ASSERT_EQ(kill(servidor, SIGSTOP), 0);
  const bdcc::Respuesta r = cliente_.comando(204, {});
  ASSERT_EQ(kill(servidor, SIGCONT), 0);
  EXPECT_EQ(r.resultado, -1);
  EXPECT_NE(r.error.find("did not answer"), std::string::npos) << r.error;
  cliente_.espera_respuesta(5000);
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);
}

// What killed processes leave in the namespace (a block, a window's files)
// is gone once another program starts.
TEST_F(Aislamiento, AKilledPairsFilesGoAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(arranca(servicio()));
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);
  const plat::WindowHandle servidor = cliente_.hwnd_servidor();
  ASSERT_EQ(kill(static_cast<pid_t>(cliente_.pid_servidor()), SIGKILL), 0);
  int codigo = -1;
  ASSERT_TRUE(cliente_.espera_fin(10000, &codigo));
  const fs::path ns = EntornoNamespace::raiz() / "ns";
  auto del_servidor = [&] {
    std::vector<std::string> v;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(servidor));
    for (const auto& e : fs::directory_iterator(ns)) {
      const std::string f = e.path().filename().string();
      if (f.find("_Com__comdat") != std::string::npos || f.find(hex) != std::string::npos)
        v.push_back(f);
    }
    return v;
  };
  EXPECT_FALSE(del_servidor().empty());  // the output block and the window files stay
  // A program started afterwards (here a client of its own) clears them.
  const std::string prog = programa("bdcclient");
  plat::set_env("PARABRIG", parabrig());
  plat::SpawnResult s = plat::spawn_program(prog, {prog, libreria("bdcstandin"), "otro_" + nombre_, "--", "204"});
  EXPECT_EQ(s.exit_status, 0);
  EXPECT_EQ(del_servidor(), std::vector<std::string>{});
}

// A namespace folder that another user made, or that others may enter, is
// refused, and the client says why.
TEST_F(Aislamiento, AFolderOthersCanUseIsRefusedWithTheReason) {
  const fs::path abierta = dir_ / "abierta";
  fs::create_directories(abierta);
  fs::permissions(abierta, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  const auto antes = plat::get_env("TT_OBJECT_DIR");
  plat::set_env("TT_OBJECT_DIR", abierta.string());
  std::string err;
  const bool abierto = cliente_.abre(&err);
  plat::set_env("TT_OBJECT_DIR", antes);
  EXPECT_FALSE(abierto);
  EXPECT_NE(err.find("is open to other users"), std::string::npos) << err;
}

// A program that floods the server's window with requests and never reads
// an answer: the conversation goes on, and the server still ends once its
// client's window is gone.
TEST_F(Aislamiento, ANonReadingPeerDoesNotWedgeTheServer) {
  ASSERT_NO_FATAL_FAILURE(arranca(servicio()));
  const std::string listo = (dir_ / "flood").string();
  HijoDetenible guarda;
  guarda.hijo = plat::start_child(
      programa("tt_ipc_peer"),
      {programa("tt_ipc_peer"), "flood", std::to_string(cliente_.hwnd_servidor()), listo});
  plat::ChildProcess& peer = guarda.hijo;
  ASSERT_TRUE(peer.started);
  ASSERT_TRUE(espera_texto(listo, "flooded"));
  for (int i = 0; i < 200; ++i) {
    const bdcc::Respuesta r = cliente_.comando(204, {});
    ASSERT_EQ(r.resultado, OK) << i << ": " << r.error;
    ASSERT_EQ(lineas(r), kRespuesta204);
  }
  cliente_.destruye_ventana();
  int codigo = -1;
  EXPECT_TRUE(cliente_.espera_fin(12000, &codigo));
  EXPECT_EQ(codigo, 0);
  std::ofstream(listo + ".stop") << "stop\n";
  plat::wait_child(peer, 10000);
}
#endif

#ifndef _WIN32
// A peer that cuts the service block and the command board short under a
// running server (POSIX lets it shrink their files under the views): the
// server reports it, refuses the command and stays up until its client goes.
TEST_F(Aislamiento, BlocksCutShortUnderTheServerAreReportedNotFatal) {
  ASSERT_NO_FATAL_FAILURE(arranca(servicio()));
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);
  const fs::path ns = EntornoNamespace::raiz() / "ns";
  fs::resize_file(ns / ("Com32x64_MCB_Serv_" + servicio()), 0);
  fs::resize_file(ns / "Com32x64_MCB", 16);
  const bdcc::Respuesta r = cliente_.comando(204, {});
  EXPECT_NE(r.resultado, OK);
  EXPECT_TRUE(cliente_.servidor_vivo());
  EXPECT_TRUE(hubo_assert("vista_mcserv_completa")) << ::testing::PrintToString(cajas());
  cliente_.destruye_ventana();
  int codigo = -1;
  EXPECT_TRUE(cliente_.espera_fin(12000, &codigo));
  EXPECT_EQ(codigo, 0);
}
#endif

// A second server on a service name in use is refused with a message and
// ends; the first goes on answering. A client is told before it starts one.
TEST_F(Aislamiento, ASecondServerOnANameInUseIsRefused) {
  ASSERT_NO_FATAL_FAILURE(arranca(servicio()));
  EXPECT_TRUE(cx_reg_servicio_en_uso(servicio().c_str()));
  const std::string lib = libreria("bdcstandin");
  const std::string hwnd = std::to_string(cliente_.ventana());
  bdcc::Cliente segundo;
  ASSERT_TRUE(segundo.arranca_sin_esperar(parabrig(), {lib, servicio(), hwnd}));
  int codigo = -1;
  ASSERT_TRUE(segundo.espera_fin(10000, &codigo));
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(cajas(), std::vector<std::string>{lib + " " + servicio() + " " + hwnd +
                                              "\tparabrig_err_servicio_en_uso"});
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);

  bdcc::Cliente tercero;
  std::string err;
  ASSERT_TRUE(tercero.abre(&err)) << err;
  EXPECT_FALSE(tercero.arranca(parabrig(), lib, servicio(), &err));
  EXPECT_NE(err.find("offered by another parabrig"), std::string::npos) << err;
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);
}

// Service names longer than a board entry holds (63 characters) are
// refused by the server, with its message, and by the client; 63 is fine.
TEST_F(Aislamiento, ServiceNamesLongerThanTheBoardHoldsAreRefused) {
  const std::string lib = libreria("bdcstandin");
  std::string err;
  ASSERT_TRUE(cliente_.abre(&err)) << err;
  const std::string hwnd = std::to_string(cliente_.ventana());
  for (std::size_t largo : {64u, 250u}) {
    fs::remove(log_);
    const std::string largo_svc(largo, 'n');
    bdcc::Cliente cli;
    ASSERT_TRUE(cli.arranca_sin_esperar(parabrig(), {lib, largo_svc, hwnd}));
    int codigo = -1;
    ASSERT_TRUE(cli.espera_fin(10000, &codigo)) << largo;
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(cajas(), std::vector<std::string>{lib + " " + largo_svc + " " + hwnd +
                                                "\tparabrig_err_nombre_servicio"});
    EXPECT_FALSE(cliente_.arranca(parabrig(), lib, largo_svc, &err));
    EXPECT_NE(err.find("at most 63"), std::string::npos) << err;
  }
  fs::remove(log_);
  ASSERT_TRUE(cliente_.arranca(parabrig(), lib, std::string(63, 'm'), &err)) << err;
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);
  EXPECT_EQ(cajas(), std::vector<std::string>{});
}

#ifndef _WIN32
// On POSIX the arguments reach the server as they are: a double quote in
// the service name (and in the library's path) is part of the name.
TEST_F(Aislamiento, ADoubleQuoteReachesTheServer) {
  const fs::path carpeta = dir_ / "con \"comillas\"";
  fs::create_directories(carpeta);
  const fs::path copia = carpeta / plat::library_file_name("bdcstandin");
  fs::copy_file(libreria("bdcstandin"), copia);
  std::string err;
  ASSERT_TRUE(cliente_.abre(&err)) << err;
  ASSERT_TRUE(cliente_.arranca(parabrig(), copia.string(), "svc\"q\"", &err)) << err;
  EXPECT_EQ(lineas(cliente_.comando(204, {})), kRespuesta204);
}
#endif

}  // namespace
}  // namespace puente
