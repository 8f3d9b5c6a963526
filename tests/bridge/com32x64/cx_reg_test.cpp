// The command handshake between this process (client and board owner) and
// a com32x64 server of either bitness (cx_prueba servidor).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_comdat.h"
#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_reg.h"
#include "cx_test_util.h"
#include "ipc_test_util.h"
#include "platform/window.h"

namespace {

using ipc_test::Peer;

// One namespace for the whole process: the board is opened once per
// process and stays open, as in the product.
ipc_test::PrivateNamespace& espacio() {
  static ipc_test::PrivateNamespace ns;
  return ns;
}

std::vector<plat::LParam> g_avisos;
std::uint32_t g_msg_dueno = 0;

plat::LResult proc_dueno(plat::WindowHandle h, std::uint32_t m, plat::WParam w, plat::LParam l) {
  if (m == g_msg_dueno && m != 0) {
    g_avisos.push_back(l);
    return 0;
  }
  return plat::def_window_proc(h, m, w, l);
}

// The board's owner: a window of this process and its message.
plat::WindowHandle dueno() {
  static plat::WindowHandle h = [] {
    g_msg_dueno = plat::register_window_message("TT_Dueno_MCB");
    plat::register_window_class("TT_DUENO", proc_dueno);
    plat::WindowHandle w = plat::create_window("TT_DUENO", "dueno");
    cx_mcbase_inicializa_dueno(w, g_msg_dueno);
    return w;
  }();
  return h;
}

// The notifications received since the last call (slots read and emptied).
std::vector<cx_mcbase_notificacion_t> avisos() {
  plat::Message msg;
  while (plat::peek_message(msg)) plat::dispatch_message(msg);
  std::vector<cx_mcbase_notificacion_t> out;
  for (plat::LParam s : g_avisos) {
    cx_mcbase_notificacion_t n{};
    if (cx_mcbase_lee_notificacion(static_cast<std::uint32_t>(s), true, &n)) out.push_back(n);
  }
  g_avisos.clear();
  return out;
}

// Waits until notifications of the given kinds (in this order) arrived.
std::vector<cx_mcbase_notificacion_t> espera_avisos(std::size_t cuantos) {
  std::vector<cx_mcbase_notificacion_t> todos;
  for (int i = 0; i < 1000 && todos.size() < cuantos; ++i) {
    auto a = avisos();
    todos.insert(todos.end(), a.begin(), a.end());
    if (todos.size() < cuantos) plat::sleep_ms(5);
  }
  return todos;
}

std::uint8_t* servicio_en_tablero(int i) {
  return cx_mcbase_datos() + cx_mcbase_OFF_SERVICIOS + cx_mcbase_TAM_SERVICIO * i;
}
std::uint8_t* programa_en_tablero(int i) {
  return cx_mcbase_datos() + cx_mcbase_OFF_PROGRAMAS + cx_mcbase_TAM_PROGRAMA * i;
}
int indice_servicio(const std::string& svc) {
  for (int i = 0; i < cx_mcbase_NUM_MAX_SERVICIOS; ++i)
    if (svc == reinterpret_cast<const char*>(servicio_en_tablero(i))) return i;
  return -1;
}

// The client side of one service.
struct Cliente {
  std::string svc;
  cx_shared_t* bloque = nullptr;
  cx_mutex_t* mutex = nullptr;
  std::uint32_t siguiente_entrada = 1;

  explicit Cliente(std::string s) : svc(std::move(s)) {
    char* n = cx_mcserv_nombre_mutex(svc.c_str());
    mutex = cx_mutex_crea(n);
    i_free(&n);
  }
  ~Cliente() {
    if (bloque) cx_shared_destruye(&bloque);
    cx_mutex_cierra(&mutex);
  }
  std::uint8_t* mcserv() { return cx_shared_datos(bloque); }
  std::uint32_t palabra(std::uint32_t off) { return cx_le_u32(mcserv() + off); }
  void pon(std::uint32_t off, std::uint32_t v) { cx_le_pon_u32(mcserv() + off, v); }

  // Opens the service block once the server made it, then waits for the
  // server to activate it.
  bool conecta() {
    char* n = cx_mcserv_nombre_bloque(svc.c_str());
    std::string nombre = n;
    i_free(&n);
    for (int i = 0; i < 1000 && !bloque; ++i) {
      if (plat::FileMappingHandle h = plat::open_file_mapping(nombre)) {
        plat::close_file_mapping(h);
        bloque = cx_shared_abre_existente(nombre.c_str());
      } else {
        plat::sleep_ms(10);
      }
    }
    return espera_disponible(1);
  }
  // Waits for an active service whose server window is not `viejo`.
  bool espera_disponible(std::uint32_t v, plat::WindowHandle viejo = 0) {
    for (int i = 0; i < 1000 && bloque; ++i) {
      if (palabra(cx_mcserv_OFF_DISPONIBLE) == v &&
          (viejo == 0 || palabra(cx_mcserv_OFF_HWND_SERVIDOR) != viejo))
        return true;
      plat::sleep_ms(10);
    }
    return false;
  }

  struct Respuesta {
    std::int32_t resultado = -1;
    std::uint32_t bloque_salida = 0;
    cx_comdat_t* salida = nullptr;
    ~Respuesta() {
      if (salida) cx_comdat_destruye(&salida);
    }
  };

  // Sends command `cmd`, publishing `entrada` (when given) under a client
  // block number; `lparam` overrides the number sent in the message.
  void envia(std::uint32_t cmd, cx_comdat_t* entrada, Respuesta& r, std::uint32_t estado = 2,
             std::int64_t lparam = -1, bool publica = true) {
    std::uint32_t id = 0;
    cx_shared_t* publicado = nullptr;
    if (entrada) {
      id = siguiente_entrada++;
      if (publica) {
        char* n = cx_mcserv_nombre_comdat(svc.c_str(), id);
        publicado = cx_shared_crea_con_contenido(n, cx_comdat_ocupado(entrada), cx_comdat_buffer(entrada));
        i_free(&n);
      }
    }
    cx_mutex_bloquea(mutex, 35);
    cx_mcserv_pon_peticion(mcserv(), cmd, id);
    pon(cx_mcserv_OFF_ESTADO_PETICION, estado);
    cx_mutex_desbloquea(mutex);
    r.resultado = static_cast<std::int32_t>(plat::send_message(
        palabra(cx_mcserv_OFF_HWND_SERVIDOR), palabra(cx_mcserv_OFF_MSG), cmd,
        lparam >= 0 ? static_cast<plat::LParam>(lparam) : static_cast<plat::LParam>(id)));
    if (publicado) cx_shared_destruye(&publicado);
    r.bloque_salida = palabra(cx_mcserv_OFF_BLOQUE_SALIDA);
    if (r.resultado == cx_resultado::OK && r.bloque_salida != 0) {
      char* n = cx_mcserv_nombre_comdat(svc.c_str(), r.bloque_salida);
      cx_shared_t* s = cx_shared_abre_existente(n);
      i_free(&n);
      if (s) {
        std::uint32_t tam;
        std::uint8_t* copia = cx_shared_copia_datos(s, &tam);
        r.salida = cx_comdat_crea_para_leer(svc.c_str(), r.bloque_salida, &s, copia, tam);
      }
    }
  }
};

cx_comdat_t* entrada_de_prueba() {
  cx_comdat_t* e = cx_comdat_crea_para_grabar("cliente");
  cx_comdat_graba_long(e, "n", 41);
  cx_comdat_graba_cadena(e, "t", "hola");
  const std::uint8_t b[] = {1, 2, 3};
  cx_comdat_graba_buffer(e, "b", b, 3);
  return e;
}

class CxReg : public testing::TestWithParam<Peer> {
 protected:
  void SetUp() override {
    plat::set_env("TT_OBJECT_DIR", espacio().dir.string());
    ASSERT_NE(dueno(), 0u);
    avisos();
  }
  // Starts a server of `svc`; its message boxes go to `log`.
  ipc_test::RunningPeer* arranca(const std::string& svc, const std::string& log) {
    plat::set_env("TT_MESSAGE_BOX_LOG", log);
    auto* p = new ipc_test::RunningPeer(GetParam().path, {"servidor", svc});
    plat::set_env("TT_MESSAGE_BOX_LOG", std::nullopt);
    return p;
  }
};

TEST_P(CxReg, CommandsOutputsAndNotifications) {
  std::string svc = "SVC_" + GetParam().label;
  std::string log = espacio().file("boxes_" + svc);
  std::unique_ptr<ipc_test::RunningPeer> servidor(arranca(svc, log));
  Cliente c(svc);
  ASSERT_TRUE(c.conecta());
  const std::uint8_t* m = c.mcserv();
  EXPECT_EQ(cx_le_u16(m + cx_mcserv_OFF_TAM), 2378);
  EXPECT_EQ(cx_le_u16(m + cx_mcserv_OFF_VERSION), 100);
  EXPECT_EQ(c.palabra(cx_mcserv_OFF_SIGUIENTE_BLOQUE), 100u);
  EXPECT_EQ(cx_le_u16(m + cx_mcserv_OFF_PARADA), 0);
  char* nombre_msg = cx_mcserv_nombre_mensaje(svc.c_str());
  EXPECT_EQ(c.palabra(cx_mcserv_OFF_MSG), plat::register_window_message(nombre_msg));
  i_free(&nombre_msg);
  plat::WindowHandle hwnd = c.palabra(cx_mcserv_OFF_HWND_SERVIDOR);
  EXPECT_TRUE(plat::is_window(hwnd));

  // The program and service entries on the board.
  int ind = indice_servicio(svc);
  ASSERT_GE(ind, 0);
  int prog = cx_le_u16(servicio_en_tablero(ind) + cx_serv_OFF_PROGRAMA);
  ASSERT_LT(prog, cx_mcbase_NUM_MAX_PROGRAMAS);
  EXPECT_STREQ(reinterpret_cast<const char*>(programa_en_tablero(prog)), cx_reg_nombre_programa());
  EXPECT_EQ(cx_le_u32(programa_en_tablero(prog) + cx_prog_OFF_HWND), hwnd);
  EXPECT_EQ(cx_le_u16(programa_en_tablero(prog) + cx_prog_OFF_REGISTRADO), 1);
  auto activado = espera_avisos(1);
  ASSERT_EQ(activado.size(), 1u);
  EXPECT_EQ(activado[0].tipo, cx_notif_SERVICIO_ACTIVADO);
  EXPECT_EQ(activado[0].ind_servicio, static_cast<std::uint32_t>(ind));
  EXPECT_EQ(activado[0].lleno, 1);

  // A command with input: every value echoed, the input block number
  // cleared, notifications 3 and 4.
  c.pon(cx_mcserv_OFF_DATO_USUARIO, 0x12345);
  cx_comdat_t* e = entrada_de_prueba();
  std::uint32_t primera_salida;
  {
    Cliente::Respuesta r;
    c.envia(500, e, r);
    ASSERT_EQ(r.resultado, cx_resultado::OK);
    EXPECT_EQ(r.bloque_salida, 100u);
    primera_salida = r.bloque_salida;
    ASSERT_NE(r.salida, nullptr);
    ASSERT_EQ(cx_comdat_num_valores(r.salida), 6u);
    EXPECT_EQ(cx_comdat_lee_long(r.salida, 0), 3);
    EXPECT_EQ(cx_comdat_lee_long(r.salida, 1), 0x12345);
    EXPECT_EQ(static_cast<plat::WindowHandle>(cx_comdat_lee_long(r.salida, 2)), hwnd);
    EXPECT_EQ(cx_comdat_lee_long(r.salida, 3), 42);
    EXPECT_STREQ(cx_comdat_lee_cadena(r.salida, 4), "hola");
    std::uint32_t n;
    const std::uint8_t* b = cx_comdat_lee_buffer(r.salida, 5, &n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(b[2], 3);
    EXPECT_STREQ(cx_comdat_nombre_valor(r.salida, 3), "eco_long");
    EXPECT_EQ(c.palabra(cx_mcserv_OFF_BLOQUE_ENTRADA), 0u);
    auto a = espera_avisos(2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].tipo, cx_notif_ENTRADA_TOMADA);
    EXPECT_EQ(a[0].a, 0u);
    EXPECT_EQ(a[0].b, 1u);  // the client's block number
    EXPECT_EQ(a[1].tipo, cx_notif_SALIDA_CREADA);
    EXPECT_EQ(a[1].a, 500u);
    EXPECT_EQ(a[1].b, 100u);
    EXPECT_EQ(a[1].ind_servicio, static_cast<std::uint32_t>(ind));
  }
  char* n100 = cx_mcserv_nombre_comdat(svc.c_str(), primera_salida);
  std::string nombre_100 = n100;
  i_free(&n100);
  // The output stays on the server side until the next command.
  plat::FileMappingHandle sigue = plat::open_file_mapping(nombre_100);
  EXPECT_NE(sigue, nullptr);
  if (sigue) plat::close_file_mapping(sigue);

  struct Caso {
    const char* que;
    std::uint32_t cmd;
    bool con_entrada;
    std::int32_t resultado;
    std::int32_t num_entradas;  // of command 500's echo; -2: no output expected
  } casos[] = {
      {"without input", 500, false, cx_resultado::OK, -1},
      {"no output", 501, false, cx_resultado::OK, -2},
      {"cancelled", 502, true, cx_resultado::CANCELADO, -2},
      {"unknown to the handler", 600, false, cx_resultado::ERROR, -2},
  };
  for (const auto& k : casos) {
    Cliente::Respuesta r;
    cx_comdat_t* entrada = k.con_entrada ? entrada_de_prueba() : nullptr;
    c.envia(k.cmd, entrada, r);
    if (entrada) cx_comdat_destruye(&entrada);
    EXPECT_EQ(r.resultado, k.resultado) << k.que;
    if (k.num_entradas != -2) {
      ASSERT_NE(r.salida, nullptr) << k.que;
      EXPECT_EQ(cx_comdat_lee_long(r.salida, 0), k.num_entradas) << k.que;
    } else if (k.cmd == 501) {
      EXPECT_EQ(r.bloque_salida, 0u);
    }
  }
  // The first output block went when the next command began.
  EXPECT_EQ(plat::open_file_mapping(nombre_100), nullptr);

  // The output is refused unless the request state is 2: ERROR, and the
  // output word is left alone.
  {
    c.pon(cx_mcserv_OFF_BLOQUE_SALIDA, 4321);
    Cliente::Respuesta r;
    c.envia(500, nullptr, r, 1);
    EXPECT_EQ(r.resultado, cx_resultado::ERROR);
    EXPECT_EQ(c.palabra(cx_mcserv_OFF_BLOQUE_SALIDA), 4321u);
  }
  // A missing input block: reported, the command runs without input.
  {
    Cliente::Respuesta r;
    c.envia(500, e, r, 2, -1, false);
    ASSERT_EQ(r.resultado, cx_resultado::OK);
    ASSERT_NE(r.salida, nullptr);
    EXPECT_EQ(cx_comdat_lee_long(r.salida, 0), -1);
  }
  // A message naming another block than the service block: the block's
  // number is the one used.
  {
    Cliente::Respuesta r;
    c.envia(500, e, r, 2, 77);
    ASSERT_EQ(r.resultado, cx_resultado::OK);
    ASSERT_NE(r.salida, nullptr);
    EXPECT_EQ(cx_comdat_lee_long(r.salida, 0), 3);
  }
  cx_comdat_destruye(&e);

  // Command number 0 is not a command; control command 7 changes nothing.
  std::uint32_t salida_antes = c.palabra(cx_mcserv_OFF_BLOQUE_SALIDA);
  std::uint32_t contador_antes = c.palabra(cx_mcserv_OFF_SIGUIENTE_BLOQUE);
  EXPECT_EQ(plat::send_message(hwnd, c.palabra(cx_mcserv_OFF_MSG), 0, 0), 0);
  EXPECT_EQ(plat::send_message(hwnd, c.palabra(cx_mcserv_OFF_MSG), 7, 0), 1);
  EXPECT_EQ(c.palabra(cx_mcserv_OFF_BLOQUE_SALIDA), salida_antes);
  EXPECT_EQ(c.palabra(cx_mcserv_OFF_SIGUIENTE_BLOQUE), contador_antes);
  EXPECT_EQ(c.palabra(cx_mcserv_OFF_DISPONIBLE), 1u);
  EXPECT_TRUE(servidor->child.started && !plat::wait_child(servidor->child, 0));

  // Control command 1 stops the service and ends the server with code 1.
  EXPECT_EQ(plat::send_message(hwnd, c.palabra(cx_mcserv_OFF_MSG), 1, 0), 1);
  EXPECT_EQ(servidor->wait(), 1);
  EXPECT_EQ(c.palabra(cx_mcserv_OFF_DISPONIBLE), 0u);
  EXPECT_EQ(cx_le_u16(m + cx_mcserv_OFF_PARADA), 1);
  EXPECT_FALSE(plat::is_window(hwnd));

  std::string cajas = ipc_test::read_file(log);
  for (const char* expr : {"Expr: (shared_MCCom) != 0",
                           "Expr: mcserv->id_bloque_MCCom_entrada == id_bloque_MCCom_entrada",
                           "Expr: ya_estaba_creado == CIERTO"})
    EXPECT_NE(cajas.find(expr), std::string::npos) << expr;
  EXPECT_EQ(cajas.find("Expr: servicio->"), std::string::npos);
  avisos();
}

TEST_P(CxReg, ASecondServerReusesTheEntriesAndTheCounter) {
  std::string svc = "REUSO_" + GetParam().label;
  std::string log = espacio().file("boxes_" + svc);
  Cliente c(svc);
  int prog = -1, ind = -1;
  std::uint32_t vivo_antes = 0;
  struct Caso {
    std::uint32_t contador;   // written into the block before the server starts
    std::uint32_t esperado;   // the first output block number
  } casos[] = {{0, 100}, {57, 100}, {250, 250}};
  bool primero = true;
  plat::WindowHandle anterior = 0;
  for (const auto& k : casos) {
    if (!primero) c.pon(cx_mcserv_OFF_SIGUIENTE_BLOQUE, k.contador);
    std::unique_ptr<ipc_test::RunningPeer> s(arranca(svc, log));
    if (primero) {
      ASSERT_TRUE(c.conecta());
    } else {
      ASSERT_TRUE(c.espera_disponible(1, anterior));
    }
    plat::WindowHandle hwnd = c.palabra(cx_mcserv_OFF_HWND_SERVIDOR);
    anterior = hwnd;
    int i = indice_servicio(svc);
    int p = cx_le_u16(servicio_en_tablero(i) + cx_serv_OFF_PROGRAMA);
    if (primero) {
      prog = p;
      ind = i;
    }
    // The same entries: the old program entry's window is gone.
    EXPECT_EQ(i, ind);
    EXPECT_EQ(p, prog);
    EXPECT_EQ(cx_le_u32(programa_en_tablero(p) + cx_prog_OFF_HWND), hwnd);
    Cliente::Respuesta r;
    c.envia(500, nullptr, r);
    EXPECT_EQ(r.resultado, cx_resultado::OK);
    EXPECT_EQ(r.bloque_salida, k.esperado) << k.contador;
    if (primero) {
      // The alive count moves every two seconds while the server runs.
      std::uint8_t* vivo = programa_en_tablero(p) + cx_prog_OFF_VIVO;
      vivo_antes = cx_le_u32(vivo);
      for (int t = 0; t < 600 && cx_le_u32(vivo) == vivo_antes; ++t) plat::sleep_ms(10);
      EXPECT_GT(cx_le_u32(vivo), vivo_antes);
    }
    // Stopped by command 100 (the handler's quit) or control command 1.
    std::uint32_t parada = primero ? 100 : 1;
    Cliente::Respuesta fin;
    if (parada == 100) c.envia(100, nullptr, fin);
    else fin.resultado = static_cast<std::int32_t>(plat::send_message(hwnd, c.palabra(cx_mcserv_OFF_MSG), 1, 0));
    EXPECT_EQ(fin.resultado, 1);
    EXPECT_EQ(s->wait(), parada == 100 ? 0 : 1);
    primero = false;
  }
  avisos();
}

TEST_P(CxReg, NotificationSlotsRingAndNeedAValidBoard) {
  std::string svc = "AVISOS_" + GetParam().label;
  std::unique_ptr<ipc_test::RunningPeer> s(arranca(svc, espacio().file("boxes_" + svc)));
  Cliente c(svc);
  ASSERT_TRUE(c.conecta());
  espera_avisos(1);
  std::uint8_t* tablero = cx_mcbase_datos();
  struct Caso {
    std::uint32_t siguiente;  // the next-slot word before a command
    std::uint32_t slot_3;     // where the "input taken" notice lands
    std::uint32_t despues;    // the word after the two notices
  } casos[] = {{62, 62, 1}, {63, 63, 2}, {0, 1, 3}, {200, 1, 3}, {5, 5, 7}};
  for (const auto& k : casos) {
    cx_le_pon_u32(tablero + cx_mcbase_OFF_SIGUIENTE_SLOT, k.siguiente);
    cx_comdat_t* e = entrada_de_prueba();
    Cliente::Respuesta r;
    c.envia(500, e, r);
    cx_comdat_destruye(&e);
    EXPECT_EQ(r.resultado, cx_resultado::OK);
    EXPECT_EQ(cx_le_u32(tablero + cx_mcbase_OFF_SIGUIENTE_SLOT), k.despues) << k.siguiente;
    std::uint8_t* slot = tablero + cx_mcbase_TAM_SLOT * k.slot_3;
    EXPECT_EQ(cx_le_u32(slot + cx_slot_OFF_TIPO), cx_notif_ENTRADA_TOMADA) << k.siguiente;
    EXPECT_EQ(cx_le_u16(slot + cx_slot_OFF_LLENO), 1);
    EXPECT_EQ(espera_avisos(2).size(), 2u);
  }
  // Without the owner's message word the board is not valid: no notices,
  // the ring stays where it was, and commands still run.
  std::uint32_t msg = cx_le_u32(tablero + cx_mcbase_OFF_MSG_DUENO);
  cx_le_pon_u32(tablero + cx_mcbase_OFF_MSG_DUENO, 0);
  cx_le_pon_u32(tablero + cx_mcbase_OFF_SIGUIENTE_SLOT, 9);
  EXPECT_FALSE(cx_mcbase_es_valida());
  cx_comdat_t* e = entrada_de_prueba();
  Cliente::Respuesta r;
  c.envia(500, e, r);
  cx_comdat_destruye(&e);
  EXPECT_EQ(r.resultado, cx_resultado::OK);
  EXPECT_EQ(cx_le_u32(tablero + cx_mcbase_OFF_SIGUIENTE_SLOT), 9u);
  cx_le_pon_u32(tablero + cx_mcbase_OFF_MSG_DUENO, msg);
  EXPECT_TRUE(cx_mcbase_es_valida());
  EXPECT_TRUE(avisos().empty());
  EXPECT_EQ(plat::send_message(c.palabra(cx_mcserv_OFF_HWND_SERVIDOR), c.palabra(cx_mcserv_OFF_MSG), 1, 0), 1);
  EXPECT_EQ(s->wait(), 1);
}

INSTANTIATE_TEST_SUITE_P(Peers, CxReg, testing::ValuesIn(ipc_test::peers("cx_prueba")),
                         ipc_test::peer_name);

}  // namespace
