// parabrig: serves a parametric library as one com32x64 service from a
// hidden window until the client says stop or its window goes away.
#include "parabrig.h"

#include <cstring>

#include "apibdc.h"
#include "apicomx.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_reg.h"
#include "platform/dynlib.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

// The program's string table.
constexpr int IDS_APP_TITLE = 103;
constexpr int IDC_PARABRIG = 109;
constexpr int IDM_EXIT = 105;
constexpr int kMaxCadena = 100;
constexpr std::uint32_t kPeriodoVigilancia = 5000;  // ms between client window checks

// LoadStringA into a buffer of `tam` characters.
void carga_cadena(int id, char* buffer, int tam) {
  const char* texto = id == IDS_APP_TITLE ? "parabrig" : id == IDC_PARABRIG ? "PARABRIG" : "";
  std::strncpy(buffer, texto, tam - 1);
  buffer[tam - 1] = 0;
}

bool es_blanco(char c) { return c == ' ' || c == '\t'; }

plat::WindowHandle s_hwnd_cliente = 0;  // the window that keeps the server alive
std::uintptr_t s_id_timer = 0;          // the watch timer, 0 when none runs

// Every 5 s: ends the loop once the client window is gone.
void vigila_cliente(plat::WindowHandle, std::uint32_t, std::uintptr_t id, std::uint32_t) {
  if (id != s_id_timer) return;
  if (s_hwnd_cliente == 0 || !plat::is_window(s_hwnd_cliente)) {
    plat::kill_timer(0, s_id_timer);
    s_id_timer = 0;
    plat::post_quit_message(0);
  }
}

// The main window procedure, behind the command window procedure.
plat::LResult wnd_proc(plat::WindowHandle hwnd, std::uint32_t message, plat::WParam wparam,
                       plat::LParam lparam) {
  switch (message) {
    case plat::WM_DESTROY:
      plat::post_quit_message(0);
      return 0;
    case plat::WM_PAINT:
      return 0;  // nothing to draw in a window that is never shown
    case plat::WM_COMMAND:
      if ((wparam & 0xFFFF) == IDM_EXIT) {
        plat::destroy_window(hwnd);
        return 0;
      }
      break;
    default:
      break;
  }
  return plat::def_window_proc(hwnd, message, wparam, lparam);
}

}  // namespace

int parabrig_divide_linea(char* linea, char* args[parabrig_MAX_ARGUMENTOS]) {
  int n = 0;
  char* p = linea;
  bool comilla = false;  // p is just after an opening quote
  while (n < parabrig_MAX_ARGUMENTOS) {
    if (comilla) {
      char* inicio = p;
      while (*p && *p != '"') ++p;
      const bool cerrada = *p == '"';
      if (cerrada) *p++ = 0;
      if (*inicio) args[n++] = inicio;  // an empty quoted argument counts for nothing
      comilla = false;
      if (!cerrada) break;
      continue;
    }
    while (es_blanco(*p)) ++p;
    if (!*p) break;
    if (*p == '"') {
      ++p;
      comilla = true;
      continue;
    }
    args[n++] = p;
    while (*p && !es_blanco(*p) && *p != '"') ++p;
    if (!*p) break;
    comilla = *p == '"';  // a quote right after an argument opens the next one
    *p++ = 0;
  }
  return n;
}

std::uint32_t parabrig_lee_hwnd(const char* arg) {
  if (!arg) return 0;
  std::uint32_t v = 0;
  for (const char* p = arg; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + static_cast<std::uint32_t>(*p - '0');
  }
  return v;
}

std::string parabrig_une_argumentos(const std::vector<std::string>& args) {
  std::string linea;
  for (const std::string& a : args) {
    if (!linea.empty()) linea += ' ';
    const bool comillas = a.empty() || a.find_first_of(" \t") != std::string::npos;
    if (comillas) linea += '"';
    linea += a;
    if (comillas) linea += '"';
  }
  return linea;
}

int parabrig_main(const std::string& linea_comandos) {
  std::vector<char> linea(linea_comandos.begin(), linea_comandos.end());
  linea.push_back(0);
  char* args[parabrig_MAX_ARGUMENTOS] = {};
  const int num_args = parabrig_divide_linea(linea.data(), args);
  return parabrig_ejecuta(std::vector<std::string>(args, args + num_args), linea_comandos);
}

int parabrig_ejecuta(const std::vector<std::string>& argumentos, const std::string& linea_comandos) {
  if (argumentos.size() < 2) {
    plat::message_box("parabrig_err_cmdline", linea_comandos);
    return 0;
  }
  const char* nombre_servicio = argumentos[1].c_str();
  const char* ruta_libreria = argumentos[0].c_str();
  // The board keeps service names of up to 63 characters.
  if (argumentos[1].size() > parabrig_MAX_NOMBRE_SERVICIO) {
    plat::message_box("parabrig_err_nombre_servicio", linea_comandos);
    return 0;
  }
  s_hwnd_cliente = parabrig_lee_hwnd(argumentos.size() > 2 ? argumentos[2].c_str() : nullptr);
  if (!plat::is_window(s_hwnd_cliente)) {
    plat::message_box("parabrig_err_hwnd_client", linea_comandos);
    return 0;
  }

  plat::LibraryHandle hDll = plat::load_library(ruta_libreria);
  if (!hDll) return 0;
  apibdc_t* apibdc = apibdc_crea(hDll);
  if (!apibdc) return 0;  // the library stays loaded until the process ends

  char titulo[kMaxCadena];
  char clase[kMaxCadena];
  carga_cadena(IDS_APP_TITLE, titulo, kMaxCadena);
  carga_cadena(IDC_PARABRIG, clase, kMaxCadena);
  plat::register_window_class(clase, wnd_proc);  // a second registration changes nothing
  const plat::WindowHandle hwnd = plat::create_window(clase, titulo);
  if (!hwnd) {
    apibdc_descarga(&apibdc);
    return 0;
  }

  contexto_servicio_t* contexto = apicomx_crea_contexto(hwnd, apibdc, nombre_servicio);
  if (!cx_reg_registra_servicio(hwnd, nombre_servicio, 1, contexto, apicomx_ejecuta)) {
    // Another server offers this service: two would answer each other's
    // commands.
    plat::message_box("parabrig_err_servicio_en_uso", linea_comandos);
    plat::destroy_window(hwnd);
    apicomx_destruye_contexto(&contexto);
    apibdc_descarga(&apibdc);
    return 0;
  }
  cx_reg_inicia_servicios();
  plat::show_window(hwnd, false);

  if (plat::is_window(s_hwnd_cliente)) {
    s_id_timer = plat::set_timer(0, 0, kPeriodoVigilancia, vigila_cliente);
  } else {
    s_hwnd_cliente = 0;
  }

  plat::Message msg;
  while (plat::get_message(msg)) {
    plat::translate_message(msg);
    plat::dispatch_message(msg);
  }

  if (s_id_timer) {
    plat::kill_timer(0, s_id_timer);
    s_id_timer = 0;
  }
  apicomx_destruye_contexto(&contexto);
  apibdc_descarga(&apibdc);
  return static_cast<int>(msg.wparam);
}
