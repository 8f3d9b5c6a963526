// End to end: the 64-bit client drives the 32-bit parabrig on the 32-bit
// stand-in parametric library, through real shared memory, mutexes and
// window messages.
#include "puente_test_util.h"

#include "com32x64/cx_mcbase.h"
#include "platform/shared_memory.h"
#include "platform/time.h"

namespace puente {

// Registered from a static initializer, so the environment is in place before the test runner
// starts. Its SetUp sets TT_OBJECT_DIR before the first test starts a server, which keeps the
// shared objects in a folder of this process; googletest owns the object and deletes it.
const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new EntornoNamespace);

namespace {

using bdcc::Valor;

// Inputs built by these helpers carry the same name, "p", so in the cases below they differ by
// position and type alone.
Valor L(std::int32_t v) { return Valor::Long("p", v); }
Valor T(const std::string& t) { return Valor::Cadena("p", t); }
Valor B(const std::vector<std::int32_t>& v) { return Valor::Enteros("p", v); }
// Prints a double through the same routine as lineas(), so an expected value can be written as the
// library's own sum without guessing its printed digits.
std::string D(double d) { return bdcc::muestra(Valor::Double("", d)); }

constexpr std::int32_t OK = 1, ERROR = 3;

std::string hex(const std::vector<std::uint8_t>& b) {
  return bdcc::muestra(Valor::Buffer("", b));
}

// A running server with the stand-in library, its client and its log.
class Sesion : public PuenteTest {
 protected:
  // The ASSERT lines leave only this function, not the test that called it. Each caller therefore
  // checks HasFatalFailure() before it sends a command.
  void inicia(const std::string& lib = "bdcstandin") {
    std::string err;
    ASSERT_TRUE(cliente_.abre(&err)) << err;
    ASSERT_TRUE(cliente_.arranca(parabrig(), libreria(lib), servicio(), &err)) << err;
    // Set only once a server is really running. While it is true, PuenteTest::TearDown returns
    // before it looks for leftover mappings.
    cliente_vivo_ = true;
    // The activation was announced to the board's owner.
    const int ind = indice_servicio(servicio());
    ASSERT_GE(ind, 0);
    // The notice may arrive after arranca has returned, so it is polled for: up to 500 rounds with
    // a 2 ms sleep, at least a second in all. The |= keeps a match even when later notices of the
    // same batch differ.
    bool activado = false;
    for (int i = 0; i < 500 && !activado; ++i) {
      for (const auto& n : cliente_.toma_notificaciones())
        activado |= n.tipo == 1 && n.servicio == static_cast<std::uint32_t>(ind) && n.a == 0 && n.b == 0;
      if (!activado) plat::sleep_ms(2);
    }
    ASSERT_TRUE(activado);
  }
  // Also runs after tests that ended their server themselves or never called inicia; then there is
  // nothing to stop. Otherwise command 1 ends the server, and it must be gone before the base
  // class checks the namespace.
  void TearDown() override {
    if (cliente_.servidor_vivo()) {
      cliente_.comando(1, {});
      int codigo = -1;
      EXPECT_TRUE(cliente_.espera_fin(10000, &codigo));
    }
    // Must be cleared before the base TearDown, which would otherwise skip its check.
    cliente_vivo_ = false;
    PuenteTest::TearDown();
  }
  // Sends a stopping command without inputs and gives the exit code. The answer to the command is
  // not looked at; -1 comes back if the wait leaves the code unset, a value that no test expects.
  int para(std::uint32_t cmd) {
    cliente_.comando(cmd, {});
    int codigo = -1;
    EXPECT_TRUE(cliente_.espera_fin(10000, &codigo));
    return codigo;
  }
  bdcc::Cliente cliente_;
};

// One command with its expected answer. An empty "in" means that no input block is sent, an empty
// "out" that no output block may appear; the texts in "out" have the form that lineas() prints.
struct Caso {
  std::uint32_t cmd;
  std::vector<Valor> in;
  std::int32_t res;
  std::vector<std::string> out;
};

// The option bytes of every combination of the concrete family except the
// one that is not allowed, the last parameter varying fastest.
std::vector<std::uint8_t> combinaciones_hormigon() {
  // Gives 5 * 3 * 2 - 1 = 29 triples, 87 bytes, starting 0,0,0, 0,0,1, 0,1,0. The loop order has
  // to match recorre_combinaciones in the library, because the list is compared as one string.
  std::vector<std::uint8_t> v;
  for (std::uint8_t a = 0; a < 5; ++a)
    for (std::uint8_t b = 0; b < 3; ++b)
      for (std::uint8_t c = 0; c < 2; ++c)
        if (!(a == 4 && b == 2 && c == 1)) v.insert(v.end(), {a, b, c});
  return v;
}

// Runs the cases in order on one session, where later cases rely on handles and errors left by
// earlier ones. The first output is expected in block 100, so the server must not have written any
// output before the call.
void corre(bdcc::Cliente& cli, const std::vector<Caso>& casos) {
  std::uint32_t ultimo_bloque = 0;
  for (const Caso& c : casos) {
    // Asked for before the command is sent, because it is the number that the server must
    // afterwards announce as taken. 0 stands for a command without inputs.
    const std::uint32_t entrada = c.in.empty() ? 0 : cli.siguiente_bloque();
    const bdcc::Respuesta r = cli.comando(c.cmd, c.in);
    // A negative result stops the whole run, since the cases after it would work on a state that
    // was never reached.
    ASSERT_GE(r.resultado, 0) << r.error;
    // The index comes from the element's address, so c has to stay a reference into casos and not
    // become a copy.
    const std::string donde = "cmd " + std::to_string(c.cmd) + " #" + std::to_string(&c - casos.data());
    EXPECT_EQ(r.resultado, c.res) << donde;
    EXPECT_EQ(r.error, "") << donde;
    EXPECT_EQ(lineas(r), c.out) << donde;
    // Every output goes to a new block numbered from 100 up, announced on
    // the board together with the input block that was taken.
    std::vector<bdcc::Notificacion> ns = cli.toma_notificaciones();
    std::vector<std::string> vistas;
    for (const auto& n : ns) vistas.push_back(std::to_string(n.tipo) + ":" + std::to_string(n.a) + ":" + std::to_string(n.b));
    std::vector<std::string> esperadas;
    // The input notice comes first and the output notice second, and the comparison below keeps
    // that order. The opening case, 204 without inputs, must give just "4:204:100".
    if (entrada) esperadas.push_back("3:0:" + std::to_string(entrada));
    if (!c.out.empty()) {
      // Block numbers only have to grow from one output to the next; they need not be consecutive.
      EXPECT_GT(r.bloque_salida, ultimo_bloque) << donde;
      if (ultimo_bloque == 0) {
        EXPECT_EQ(r.bloque_salida, 100u) << donde;
      }
      ultimo_bloque = r.bloque_salida;
      esperadas.push_back("4:" + std::to_string(c.cmd) + ":" + std::to_string(r.bloque_salida));
    } else {
      // Reached for instance by 224 with element 3 of a three-element breakdown: the library gives
      // no code, so there is no output and only the input is announced.
      EXPECT_EQ(r.bloque_salida, 0u) << donde;
    }
    EXPECT_EQ(vistas, esperadas) << donde;
  }
}

// The order of the cases matters. Handles are the lowest free slot: ABPH.1$ gets 1, ABPH.1ecb 2,
// ARID.1$ 3 and CEM.II 4. Command 234 reads the error of the call just before it, because the
// library clears a handle's error at each other call on it. So 226 before 219 fails, and 234 then
// gives 32 (0x20, not calculated).
TEST_F(Sesion, EveryCommandOfTheTable) {
  inicia();
  if (HasFatalFailure()) return;
  // Has to stay equal, letter for letter, to texto_prohibida of the concrete family in
  // bdc_standin.cpp; the "T:" in front is the mark of a text value.
  const std::string prohibida =
      "T:Combinacion no permitida: el hormigon HA-45 de consistencia fluida exige arido de 20 mm";
  // The price for options 0,1,0 is 0.285 * 98.50 + 1.85 * 1.02 * 14.20 + 0.19 * 1.35 = 55.1244,
  // rounded to 55.12 with a global factor of 1. In ABPH.1ecb the letters e, c, b decode to 4, 2,
  // 1; opcl shows them as 32-bit little-endian words, while the combination lists use one byte
  // each. CEM.II has no parameters, so it has a price without a prior 219.
  corre(cliente_, {
      // Global parameters.
      {204, {}, OK, {"result_long = L:1252"}},
      {205, {}, OK, {"result_long = L:1"}},
      {206, {}, OK, {"result_long = L:2"}},
      {207, {L(0)}, OK, {"result_long = L:3"}},
      {208, {L(1)}, OK, {"rotulo = T:Plazo de ejecucion"}},
      {208, {L(9)}, OK, {"rotulo = T:(null)"}},
      {209, {L(0), L(2)}, OK, {"rotulo = T:Sur"}},
      {211, {}, OK, {"codigoError = L:0"}},
      {210, {B({2, 1})}, OK, {"resultado = L:0"}},
      {211, {}, OK, {"codigoError = L:1", "err = T:Plazo urgente no disponible en la zona Sur"}},
      {210, {B({5, 0})}, OK, {"resultado = L:0"}},
      {211, {}, OK, {"codigoError = L:4", "err = T:**Error***"}},
      {210, {B({0, 0})}, OK, {"resultado = L:1"}},
      // Reading a family, its parameters and options.
      {212, {T("ABPH.1$")}, OK, {"hConc = L:1"}},
      {214, {L(1)}, OK, {"numParametros = L:3"}},
      {215, {L(1), L(0)}, OK, {"opc_num = L:5"}},
      {216, {L(1), L(1)}, OK, {"rotulo = T:Consistencia"}},
      {217, {L(1), L(2), L(1)}, OK, {"rotulo_opcion = T:40 mm"}},
      {218, {L(1), B({4, 2, 1})}, OK, {"resultado = L:0", "resultado = L:3"}},
      {234, {L(1)}, OK, {"codigoError = L:1", "err = " + prohibida}},
      {218, {L(1), B({0, 1, 0})}, OK, {"resultado = L:1", "resultado = L:3"}},
      {234, {L(1)}, OK, {"codigoError = L:0"}},
      {226, {L(1)}, OK, {"resultado = L:0", "precio = D:0"}},
      {234, {L(1)}, OK, {"codigoError = L:32", "err = T:**Error***"}},
      // A valid combination: code, price, texts, breakdown.
      {219, {L(1), B({0, 1, 0})}, OK, {"resultado = L:1"}},
      {227, {L(1)}, OK, {"codigo = T:ABPH.1aba"}},
      {226, {L(1)}, OK, {"resultado = L:1", "precio = D:55.12"}},
      {228, {L(1)}, OK, {"unidad = T:m3"}},
      {229, {L(1)}, OK, {"resumen = T:Hormigon HA-25/B/20/IIa"}},
      {230, {L(1)}, OK,
       {"texto = T:Hormigon para armar HA-25/B/20/IIa, de resistencia caracteristica 25 N/mm2, "
        "consistencia blanda y tamano maximo del arido 20 mm, elaborado en central y puesto en "
        "obra."}},
      {231, {L(1), L(1), L(2), T("Edificacion"), T("es")}, OK,
       {"texto_pliego = T:Medicion y abono: por metro cubico realmente vertido. Hormigon "
        "HA-25/B/20/IIa. Ambito: Edificacion."}},
      {232, {L(1)}, OK, {"comentario = T:Dosificacion orientativa para 1 m3"}},
      {233, {L(1)}, OK, {"claves = T:hormigon;estructural;HA"}},
      {223, {L(1)}, OK, {"numConceptos = L:3"}},
      {224, {L(1), L(1)}, OK, {"codigoElem = T:ARID.1a"}},
      {224, {L(1), L(3)}, OK, {}},
      {225, {L(1), L(0)}, OK, {"resultado = L:1", "ren = " + D(0.275 + 0.025 * 0 + 0.010 * 1)}},
      {225, {L(1), L(7)}, OK, {"resultado = L:0", "ren = D:0"}},
      {236, {L(1), L(1)}, OK, {"resultado = L:1", "factor = D:1.02"}},
      {235, {L(1)}, OK, {"tipoConcepto = T:Material"}},
      {237, {L(1)}, OK, {"numDocs = L:2"}},
      {238, {L(1), L(0)}, OK,
       {"resultado = L:1", "tipo = L:1", "archivo = T:ABPH1_ficha.pdf",
        "descripcion = T:Ficha tecnica del hormigon"}},
      {238, {L(1), L(1)}, OK,
       {"resultado = L:1", "tipo = L:2", "archivo = T:ABPH1_foto.jpg", "descripcion = T:"}},
      {239, {L(1), L(0)}, OK, {"resultado = L:2"}},
      // Combination lists: one byte per parameter per combination.
      {220, {L(1)}, OK,
       {"numCombsValidas = L:29", "numParametros = L:3",
        "listaOpcionesValidas = " + hex(combinaciones_hormigon())}},
      {221, {L(1)}, OK,
       {"numCombsInvalidas = L:1", "numParametros = L:3", "listaOpcionesInvalidas = B:040201"}},
      {213, {T("ABPH.1ecb"), L(3)}, OK, {"hConc = L:2", "opcl = B:040000000200000001000000"}},
      {212, {T("ARID.1$")}, OK, {"hConc = L:3"}},
      {220, {L(3)}, OK,
       {"numCombsValidas = L:2", "numParametros = L:1", "listaOpcionesValidas = B:0001"}},
      {212, {T("CEM.II")}, OK, {"hConc = L:4"}},
      {220, {L(4)}, OK, {"numCombsValidas = L:0"}},
      {221, {L(4)}, OK, {"numCombsInvalidas = L:0"}},
      {226, {L(4)}, OK, {"resultado = L:1", "precio = D:98.5"}},
      {212, {T("NOEXISTE")}, OK, {"hConc = L:0"}},
      {234, {L(0)}, OK,
       {"codigoError = L:16", "err = T:Concepto inexistente en la base de datos: NOEXISTE"}},
      {222, {L(2)}, OK, {"resultado = L:1"}},
      {222, {L(2)}, OK, {"resultado = L:0"}},
  });
  // Assertion reports are logged as message boxes too, so an empty log also means that no
  // assertion fired in the whole table.
  EXPECT_EQ(cajas(), std::vector<std::string>{});
}

// Command 101 against each build of the library.
TEST_F(Sesion, OptionalFunctionsOfEachBuild) {
  struct Build {
    const char* lib;
    const char* valores;
  };
  // Character i of valores belongs to nombres[i].
  const Build builds[] = {{"bdcstandin", "111111"}, {"bdcstandin_alt", "111111"},
                          {"bdcstandin_req", "000000"}};
  const char* nombres[] = {"isdef_BdcInvalidos", "isdef_BdcTipo", "isdef_BdcFactor",
                           "isdef_BdcDoc", "isdef_BdcProp", "isdef_BdcComponente"};
  for (const Build& b : builds) {
    // Each build gets its own client, and its server is stopped before the next round because all
    // rounds use the same service name. The fixture's cliente_ stays unstarted here.
    bdcc::Cliente cli;
    std::string err;
    ASSERT_TRUE(cli.abre(&err)) << err;
    ASSERT_TRUE(cli.arranca(parabrig(), libreria(b.lib), servicio(), &err)) << err;
    const bdcc::Respuesta r = cli.comando(101, {});
    EXPECT_EQ(r.resultado, OK);
    std::vector<std::string> esperado;
    for (int i = 0; i < 6; ++i)
      esperado.push_back(std::string(nombres[i]) + " = L:" + b.valores[i]);
    EXPECT_EQ(lineas(r), esperado) << b.lib;
    cli.comando(1, {});
    int codigo = -1;
    EXPECT_TRUE(cli.espera_fin(10000, &codigo));
    EXPECT_EQ(codigo, 1);
  }
}

// Without the optional functions: 236 answers without a call, the others
// report the missing function and answer ERROR.
TEST_F(Sesion, MissingOptionalFunctions) {
  inicia("bdcstandin_req");
  if (HasFatalFailure()) return;
  // Handle 1 is read and calculated first, so that the refusals below come from the missing
  // functions and not from an uncalculated concept.
  ASSERT_EQ(cliente_.comando(212, {T("ABPH.1$")}).resultado, OK);
  ASSERT_EQ(cliente_.comando(219, {L(1), B({0, 1, 0})}).resultado, OK);
  const bdcc::Respuesta f = cliente_.comando(236, {L(1), L(1)});
  EXPECT_EQ(f.resultado, OK);
  // With the function present, element 1 answers 1 and 1.02, as in the full table; here the
  // neutral factor 1 comes with a result of 0.
  EXPECT_EQ(lineas(f), (std::vector<std::string>{"resultado = L:0", "factor = D:1"}));

  // The expression must match the report up to its last character, since hubo_assert compares the
  // end of the entry as well.
  const struct {
    std::uint32_t cmd;
    std::vector<Valor> in;
    const char* expr;
  } casos[] = {
      {235, {L(1)}, "(apibdc->BdcTipo) != 0"},
      {237, {L(1)}, "(apibdc->BdcDocNumero) != 0"},
      {238, {L(1), L(0)}, "(apibdc->BdcDocCodigo) != 0"},
      {239, {L(1), L(0)}, "(apibdc->BdcNumProp) != 0"},
      {221, {L(1)}, "(apibdc->BdcInvalidos) != 0"},
  };
  for (const auto& c : casos) {
    const bdcc::Respuesta r = cliente_.comando(c.cmd, c.in);
    EXPECT_EQ(r.resultado, ERROR) << c.cmd;
    EXPECT_TRUE(r.salidas.empty()) << c.cmd;
    // The log collects reports over the whole test. Each case has a different expression, so an
    // earlier report cannot satisfy a later case.
    EXPECT_TRUE(hubo_assert(c.expr)) << c.expr;
  }
  // 221 on a concept without parameters asks for no list and so needs none.
  ASSERT_EQ(lineas(cliente_.comando(212, {T("AGUA")})), std::vector<std::string>{"hConc = L:2"});
  // AGUA was read while handle 1 was still open, hence handle 2.
  const bdcc::Respuesta r = cliente_.comando(221, {L(2)});
  EXPECT_EQ(r.resultado, OK);
  EXPECT_EQ(lineas(r), std::vector<std::string>{"numCombsInvalidas = L:0"});
}

// Numbers outside the table answer ERROR at once and leave the output word;
// control commands other than 1 answer 1 and change nothing.
TEST_F(Sesion, UnknownAndControlCommands) {
  inicia();
  if (HasFatalFailure()) return;
  std::uint8_t* mcserv = cliente_.mcserv();
  for (std::uint32_t cmd : {240u, 244u, 102u, 203u, 5000u}) {
    // A marker value: if it is still there after the command, the server did not write the output
    // word.
    cx_le_pon_u32(mcserv + cx_mcserv_OFF_BLOQUE_SALIDA, 0xABCD);
    const bdcc::Respuesta r = cliente_.comando_bloque(cmd, 0, false);
    EXPECT_EQ(r.resultado, ERROR) << cmd;
    EXPECT_EQ(r.bloque_salida, 0xABCDu) << cmd;
  }
  // The marker is not planted again, so these commands must leave the one from the loop above. The
  // service must also stay marked as available, with no stop requested.
  for (std::uint32_t cmd : {7u, 99u}) {
    const bdcc::Respuesta r = cliente_.comando_bloque(cmd, 0, false);
    EXPECT_EQ(r.resultado, 1) << cmd;
    EXPECT_EQ(palabra(mcserv, cx_mcserv_OFF_DISPONIBLE), 1u);
    EXPECT_EQ(cx_le_u16(mcserv + cx_mcserv_OFF_PARADA), 0u);
    EXPECT_EQ(r.bloque_salida, 0xABCDu) << cmd;
  }
  // The service's message with command number 0 is no command: it goes to
  // the window's own procedure, which answers 0.
  char* nombre_msg = cx_mcserv_nombre_mensaje(servicio().c_str());
  // The server's message is found by registering the same name, which has to happen before the
  // name is freed.
  const std::uint32_t msg = plat::register_window_message(nombre_msg);
  i_free(&nombre_msg);
  cx_le_pon_u32(mcserv + cx_mcserv_OFF_BLOQUE_SALIDA, 0xABCD);
  EXPECT_EQ(plat::send_message(cliente_.hwnd_servidor(), msg, 0, 0), 0);
  EXPECT_EQ(palabra(mcserv, cx_mcserv_OFF_BLOQUE_SALIDA), 0xABCDu);
  // Nothing has been collected since inicia, so this covers the unknown and control commands as
  // well as the bare message.
  EXPECT_TRUE(cliente_.toma_notificaciones().empty());
  EXPECT_TRUE(cliente_.servidor_vivo());
  EXPECT_EQ(cliente_.comando(204, {}).resultado, OK);
  EXPECT_EQ(cajas(), std::vector<std::string>{});
}

// Destroying the server window (its exit menu command, or a close) ends the
// server with exit code 0.
TEST_F(Sesion, StopWhenTheServerWindowIsDestroyed) {
  // Both ways must give exit code 0, unlike control command 1, which gives 1.
  const struct {
    std::uint32_t msg;
    plat::WParam wparam;
  } casos[] = {{plat::WM_COMMAND, 105}, {plat::WM_CLOSE, 0}};
  for (const auto& c : casos) {
    bdcc::Cliente cli;
    std::string err;
    ASSERT_TRUE(cli.abre(&err)) << err;
    ASSERT_TRUE(cli.arranca(parabrig(), libreria("bdcstandin"), servicio(), &err)) << err;
    // Other menu commands change nothing.
    plat::send_message(cli.hwnd_servidor(), plat::WM_COMMAND, 104, 0);
    // Shows that the server still answers after menu command 104, so that the end seen below is
    // due to the message under test.
    EXPECT_EQ(cli.comando(204, {}).resultado, OK);
    plat::send_message(cli.hwnd_servidor(), c.msg, c.wparam, 0);
    int codigo = -1;
    ASSERT_TRUE(cli.espera_fin(10000, &codigo)) << c.msg;
    EXPECT_EQ(codigo, 0) << c.msg;
  }
}

// The ways the server ends and their exit codes.
TEST_F(Sesion, StopByControlCommandOne) {
  inicia();
  if (HasFatalFailure()) return;
  EXPECT_EQ(para(1), 1);
  std::uint8_t* mcserv = cliente_.mcserv();
  // Read after the server process has ended, so this relies on the client still holding its view
  // of the block.
  EXPECT_EQ(palabra(mcserv, cx_mcserv_OFF_DISPONIBLE), 0u);
  EXPECT_EQ(cx_le_u16(mcserv + cx_mcserv_OFF_PARADA), 1u);
}

TEST_F(Sesion, StopByCommandHundred) {
  inicia();
  if (HasFatalFailure()) return;
  cx_le_pon_u32(cliente_.mcserv() + cx_mcserv_OFF_BLOQUE_SALIDA, 0x1234);
  // Unlike control command 1, this one is answered with OK and then ends the server with exit code
  // 0.
  const bdcc::Respuesta r = cliente_.comando_bloque(100, 0, false);
  EXPECT_EQ(r.resultado, OK);
  EXPECT_EQ(r.bloque_salida, 0x1234u);  // no output and the word left alone
  int codigo = -1;
  ASSERT_TRUE(cliente_.espera_fin(10000, &codigo));
  EXPECT_EQ(codigo, 0);
}

TEST_F(Sesion, StopWhenTheClientWindowGoes) {
  inicia();
  if (HasFatalFailure()) return;
  // Proves that the server was answering before its client window went away.
  ASSERT_EQ(cliente_.comando(204, {}).resultado, OK);
  const std::uint32_t antes = plat::tick_count();
  cliente_.destruye_ventana();
  int codigo = -1;
  // The wait is longer than the 7000 ms allowed below, so a server that stops a little late fails
  // on its time and still shows its exit code.
  ASSERT_TRUE(cliente_.espera_fin(9000, &codigo));
  EXPECT_EQ(codigo, 0);
  EXPECT_LT(plat::tick_count() - antes, 7000u);
}

// A second server for the same service takes over the program entry whose
// window is gone and the existing service entry.
TEST_F(Sesion, SecondServerReusesTheEntries) {
  inicia();
  if (HasFatalFailure()) return;
  // The service's position and its program number are noted while the first server runs, to be
  // compared once the second has started. The entry's address is the board's base plus the table
  // offset plus index times entry size.
  const int ind_servicio = indice_servicio(servicio());
  ASSERT_GE(ind_servicio, 0);
  std::uint8_t* mcbase = cx_mcbase_datos();
  ASSERT_NE(mcbase, nullptr);
  const std::uint8_t* entrada = mcbase + cx_mcbase_OFF_SERVICIOS + cx_mcbase_TAM_SERVICIO * ind_servicio;
  const std::uint16_t programa = cx_le_u16(entrada + cx_serv_OFF_PROGRAMA);
  const plat::WindowHandle primera = cliente_.hwnd_servidor();
  // Killed, so that its program entry still names its window.
  cliente_.mata_servidor();

  bdcc::Cliente segundo;
  std::string err;
  ASSERT_TRUE(segundo.abre(&err)) << err;
  ASSERT_TRUE(segundo.arranca(parabrig(), libreria("bdcstandin"), servicio(), &err)) << err;
  EXPECT_NE(segundo.hwnd_servidor(), primera);
  EXPECT_EQ(indice_servicio(servicio()), ind_servicio);
  EXPECT_EQ(cx_le_u16(entrada + cx_serv_OFF_PROGRAMA), programa);
  const std::uint8_t* prog = mcbase + cx_mcbase_OFF_PROGRAMAS + cx_mcbase_TAM_PROGRAMA * programa;
  // The program number is unchanged, but its entry must now hold the new window.
  EXPECT_EQ(cx_le_u32(prog + cx_prog_OFF_HWND), segundo.hwnd_servidor());
  // Its block numbers go on from the first server's.
  const bdcc::Respuesta r = segundo.comando(204, {});
  EXPECT_EQ(r.resultado, OK);
  EXPECT_GE(r.bloque_salida, 100u);
  // TearDown looks after cliente_ only, so the second server has to be stopped here.
  segundo.comando(1, {});
  int codigo = -1;
  EXPECT_TRUE(segundo.espera_fin(10000, &codigo));
  EXPECT_EQ(codigo, 1);
}

}  // namespace
}  // namespace puente
