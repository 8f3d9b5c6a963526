// A small HTTP server on 127.0.0.1 for the tests and the demo: it serves the
// files of a folder and can be told to misbehave on given paths (stop
// halfway, answer in chunks, redirect, say nothing, trickle, send more than
// any client should take).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace druvhost {

class ServidorPrueba {
 public:
  explicit ServidorPrueba(std::string raiz);
  ~ServidorPrueba();  // stops the server
  ServidorPrueba(const ServidorPrueba&) = delete;
  ServidorPrueba& operator=(const ServidorPrueba&) = delete;

  // Behaviours per request path ("/versiones/2019/druv2019b/x"); set them
  // before arranca().
  // Announces the whole length but sends only `bytes` body bytes, then
  // closes the connection.
  void corta_tras(const std::string& ruta, std::size_t bytes);
  // Sends only `bytes` body bytes, then keeps the connection open without
  // sending more (until the client gives up or the server stops).
  void calla_tras(const std::string& ruta, std::size_t bytes);
  // Sends the body with chunked transfer coding, in pieces of `trozo` bytes.
  void fragmentado(const std::string& ruta, std::size_t trozo);
  // Answers with `codigo` (301, 302, 307...) and Location: `destino`.
  void redirige(const std::string& ruta, const std::string& destino, int codigo = 302);
  // Reads the request and never answers (until the client gives up or the
  // server stops).
  void calla(const std::string& ruta);
  // Answers with `codigo` and a page of `pagina` bytes.
  void responde(const std::string& ruta, int codigo, std::size_t pagina = 0);
  // Serves the file one body byte every `intervalo_ms` milliseconds.
  void gotea(const std::string& ruta, unsigned intervalo_ms);
  // Answers 200 with `bytes` generated body bytes (no file needed), with
  // Content-Length `anunciado`, or delimited by the close when `anunciado`
  // is negative; it stops early when the client closes.
  void genera(const std::string& ruta, long long bytes, long long anunciado);

  // Listens on a free port of 127.0.0.1 (or `puerto`) and serves on a thread
  // of its own.
  bool arranca(std::string* error, std::uint16_t puerto = 0);
  // Stops serving and waits for the thread; nothing when not running.
  void para();

  std::uint16_t puerto() const { return puerto_; }
  std::string url() const;  // "http://127.0.0.1:<port>"
  // The request paths received so far, in order.
  std::vector<std::string> peticiones() const;

 private:
  void sirve();
  void atiende(plat::SocketHandle s);
  void envia_goteo(plat::SocketHandle s, const std::string& datos, unsigned intervalo_ms);
  void envia_generado(plat::SocketHandle s, long long bytes, long long anunciado);

  std::string raiz_;
  std::map<std::string, std::size_t> cortes_;
  std::map<std::string, std::size_t> pausas_;
  std::map<std::string, std::size_t> trozos_;
  std::map<std::string, std::pair<int, std::string>> redirecciones_;
  std::map<std::string, std::pair<int, std::size_t>> codigos_;
  std::map<std::string, unsigned> goteos_;
  std::map<std::string, std::pair<long long, long long>> generados_;
  std::vector<std::string> mudos_;
  plat::SocketHandle escucha_ = plat::invalid_socket;
  std::uint16_t puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
  mutable std::mutex cerrojo_;
  std::vector<std::string> peticiones_;
};

}  // namespace druvhost
