// The local HTTP server of the tests and the demo.
#include "servidor_prueba.h"

#include <algorithm>
#include <cstdio>

#include "platform/file.h"
#include "platform/paths.h"

namespace druvhost {

namespace {

constexpr unsigned kPaso = 100;  // ms between checks of the stop flag

bool envia(plat::SocketHandle s, const std::string& t) {
  return plat::socket_send_all(s, t.data(), t.size(), 5000);
}

// %XX sequences decoded; false for a bad escape or a NUL.
bool decodifica(const std::string& ruta, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < ruta.size(); ++i) {
    if (ruta[i] != '%') {
      out += ruta[i];
      continue;
    }
    auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    if (i + 2 >= ruta.size()) return false;
    int alto = hex(ruta[i + 1]), bajo = hex(ruta[i + 2]);
    if (alto < 0 || bajo < 0) return false;
    int v = alto * 16 + bajo;
    if (v == 0) return false;
    out += static_cast<char>(v);
    i += 2;
  }
  return true;
}

bool lee_fichero(const std::string& nombre, std::string& datos) {
  if (!plat::file_exists(nombre) || plat::is_directory(nombre)) return false;
  std::FILE* f = plat::open_file(nombre, plat::OpenMode::ReadBinary);
  if (!f) return false;
  datos.clear();
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) datos.append(buf, n);
  std::fclose(f);
  return true;
}

}  // namespace

ServidorPrueba::ServidorPrueba(std::string raiz) : raiz_(std::move(raiz)) {}

ServidorPrueba::~ServidorPrueba() { para(); }

void ServidorPrueba::corta_tras(const std::string& ruta, std::size_t bytes) { cortes_[ruta] = bytes; }
void ServidorPrueba::calla_tras(const std::string& ruta, std::size_t bytes) { pausas_[ruta] = bytes; }
void ServidorPrueba::fragmentado(const std::string& ruta, std::size_t trozo) {
  trozos_[ruta] = std::max<std::size_t>(trozo, 1);
}
void ServidorPrueba::redirige(const std::string& ruta, const std::string& destino, int codigo) {
  redirecciones_[ruta] = {codigo, destino};
}
void ServidorPrueba::calla(const std::string& ruta) { mudos_.push_back(ruta); }
void ServidorPrueba::responde(const std::string& ruta, int codigo, std::size_t pagina) {
  codigos_[ruta] = {codigo, pagina};
}
void ServidorPrueba::gotea(const std::string& ruta, unsigned intervalo_ms) { goteos_[ruta] = intervalo_ms; }
void ServidorPrueba::genera(const std::string& ruta, long long bytes, long long anunciado) {
  generados_[ruta] = {bytes, anunciado};
}

bool ServidorPrueba::arranca(std::string* error, std::uint16_t puerto) {
  if (hilo_.joinable()) return true;
  escucha_ = plat::tcp_listen_loopback(puerto, &puerto_, error);
  if (escucha_ == plat::invalid_socket) return false;
  parar_ = false;
  hilo_ = std::thread([this] { sirve(); });
  return true;
}

void ServidorPrueba::para() {
  if (!hilo_.joinable()) return;
  parar_ = true;
  hilo_.join();
  plat::socket_close(escucha_);
}

std::string ServidorPrueba::url() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

std::vector<std::string> ServidorPrueba::peticiones() const {
  std::lock_guard<std::mutex> l(cerrojo_);
  return peticiones_;
}

void ServidorPrueba::sirve() {
  while (!parar_) {
    plat::SocketHandle s = plat::tcp_accept(escucha_, kPaso);
    if (s == plat::invalid_socket) continue;
    atiende(s);
    plat::socket_close(s);
  }
}

// One request per connection (the client asks for Connection: close).
void ServidorPrueba::atiende(plat::SocketHandle s) {
  std::string peticion;
  char buf[4096];
  for (int esperas = 0; peticion.find("\r\n\r\n") == std::string::npos;) {
    long n = plat::socket_receive(s, buf, sizeof buf, kPaso);
    if (n == plat::socket_timed_out) {
      if (parar_ || ++esperas > 50) return;
      continue;
    }
    if (n <= 0 || peticion.size() > 65536) return;
    peticion.append(buf, static_cast<std::size_t>(n));
  }
  std::size_t a = peticion.find(' '), b = peticion.find(' ', a + 1);
  std::string metodo = peticion.substr(0, a);
  std::string ruta = a == std::string::npos ? "" : peticion.substr(a + 1, b - a - 1);
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    peticiones_.push_back(ruta);
  }
  if (std::find(mudos_.begin(), mudos_.end(), ruta) != mudos_.end()) {
    while (!parar_) {
      long n = plat::socket_receive(s, buf, sizeof buf, kPaso);
      if (n == plat::socket_closed || n == plat::socket_failed) return;
    }
    return;
  }
  if (auto r = redirecciones_.find(ruta); r != redirecciones_.end()) {
    envia(s, "HTTP/1.1 " + std::to_string(r->second.first) + " Moved\r\nLocation: " +
                 r->second.second + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  if (auto c = codigos_.find(ruta); c != codigos_.end()) {
    envia(s, "HTTP/1.1 " + std::to_string(c->second.first) + " Test\r\nContent-Length: " +
                 std::to_string(c->second.second) + "\r\nConnection: close\r\n\r\n" +
                 std::string(c->second.second, 'p'));
    return;
  }
  if (auto g = generados_.find(ruta); g != generados_.end()) {
    envia_generado(s, g->second.first, g->second.second);
    return;
  }
  std::string local, datos;
  bool valida = metodo == "GET" && !ruta.empty() && ruta.front() == '/' &&
                decodifica(ruta.substr(0, ruta.find('?')), local) &&
                local.find("..") == std::string::npos;
  if (!valida || !lee_fichero(raiz_ + plat::normalize_path(local), datos)) {
    std::string cuerpo = "not found\n";
    envia(s, "HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(cuerpo.size()) +
                 "\r\nConnection: close\r\n\r\n" + cuerpo);
    return;
  }
  if (auto t = trozos_.find(ruta); t != trozos_.end()) {
    if (!envia(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
      return;
    for (std::size_t i = 0; i < datos.size(); i += t->second) {
      std::string trozo = datos.substr(i, t->second);
      char tam[32];
      std::snprintf(tam, sizeof tam, "%zx;ext=1\r\n", trozo.size());
      if (!envia(s, tam + trozo + "\r\n")) return;
    }
    envia(s, "0\r\nX-Trailer: yes\r\n\r\n");
    return;
  }
  if (auto g = goteos_.find(ruta); g != goteos_.end()) {
    envia_goteo(s, datos, g->second);
    return;
  }
  std::size_t enviar = datos.size();
  if (auto c = cortes_.find(ruta); c != cortes_.end()) enviar = std::min(enviar, c->second);
  auto pausa = pausas_.find(ruta);
  if (pausa != pausas_.end()) enviar = std::min(enviar, pausa->second);
  if (!envia(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(datos.size()) +
                    "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
                    datos.substr(0, enviar)))
    return;
  if (pausa != pausas_.end()) {
    while (!parar_) {
      long n = plat::socket_receive(s, buf, sizeof buf, kPaso);
      if (n == plat::socket_closed || n == plat::socket_failed) return;
    }
  }
}

void ServidorPrueba::envia_goteo(plat::SocketHandle s, const std::string& datos,
                                 unsigned intervalo_ms) {
  if (!envia(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(datos.size()) +
                    "\r\nConnection: close\r\n\r\n"))
    return;
  char buf[256];
  for (char byte : datos) {
    // Waits out the interval on the connection: a client that gives up
    // closes it, and the stop flag is seen within one step.
    for (unsigned esperado = 0; esperado < intervalo_ms; esperado += kPaso) {
      if (parar_) return;
      long n = plat::socket_receive(s, buf, sizeof buf, std::min(kPaso, intervalo_ms - esperado));
      if (n == plat::socket_closed || n == plat::socket_failed) return;
    }
    if (!plat::socket_send_all(s, &byte, 1, 5000)) return;
  }
}

void ServidorPrueba::envia_generado(plat::SocketHandle s, long long bytes, long long anunciado) {
  std::string cabecera = "HTTP/1.1 200 OK\r\n";
  if (anunciado >= 0) cabecera += "Content-Length: " + std::to_string(anunciado) + "\r\n";
  if (!envia(s, cabecera + "Connection: close\r\n\r\n")) return;
  // Lines of a language-list-like text, so that a client that reads it all
  // has a great many lines to hold.
  std::string bloque;
  while (bloque.size() < 65536) bloque += "Klingon\n";
  for (long long enviados = 0; enviados < bytes && !parar_;) {
    std::size_t n = static_cast<std::size_t>(std::min<long long>(bloque.size(), bytes - enviados));
    if (!plat::socket_send_all(s, bloque.data(), n, 5000)) return;
    enviados += static_cast<long long>(n);
  }
}

}  // namespace druvhost
