// A small HTTP/1.1 client for the stand-in host's Internet fetch and
// download: GET only, plain http://, Content-Length, chunked transfer,
// a few redirects, time-outs on connecting and on every wait for data, a
// minimum transfer rate, a bound on the body. A body that ends before its
// announced end is reported as incomplete.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace druvhost {

// The parts of an http:// address.
struct Direccion {
  std::string servidor;     // host name or address (IPv6 without brackets)
  std::uint16_t puerto = 80;
  std::string ruta = "/";   // path and query, starting with '/'
  std::string texto() const;  // "http://servidor:puerto/ruta"
};

// Splits an http:// address; false (with the reason) for another scheme, a
// missing host, a bad port or characters that cannot go into a request
// line (controls, blanks: a blank is sent as %20).
bool analiza_url(std::string_view url, Direccion& dir, std::string* error);

// The target of a redirect: an absolute http:// address, or a path
// relative to the server (and folder) of `base`.
bool resuelve_ubicacion(const Direccion& base, std::string_view ubicacion, Direccion& dir,
                        std::string* error);

// Receives body bytes as they arrive; false stops the transfer (the sink
// could not store them).
using Sumidero = std::function<bool(const char* datos, std::size_t tam)>;

// Reads one response from the bytes of a connection, fed in any pieces.
class AnalizadorRespuesta {
 public:
  enum class Estado { Cabecera, Cuerpo, Completa, Error };

  // `cuerpo` receives the body of a 200 answer (after de-chunking);
  // `max_cuerpo` bounds it, and a larger announced length is refused before
  // any body byte is taken. The body of any other final answer is not read
  // (its status and headers say all the client needs).
  AnalizadorRespuesta(Sumidero cuerpo, long long max_cuerpo);

  // Takes bytes from the connection; false once the response is malformed
  // or the sink refused bytes (estado() is then Error).
  bool alimenta(const char* datos, std::size_t tam);
  // The peer closed the connection: a body delimited by the close is then
  // complete; any other unfinished response stays unfinished.
  void fin_de_conexion();

  Estado estado() const { return estado_; }
  int codigo() const { return codigo_; }
  const std::string& razon() const { return razon_; }
  // Header value by lower-case name ("" when absent).
  std::string cabecera(const std::string& nombre) const;
  long long recibidos() const { return recibidos_; }
  long long esperados() const { return esperados_; }  // -1: not announced
  const std::string& error() const { return error_; }

 private:
  enum class Modo { Longitud, Fragmentos, HastaCierre, SinCuerpo };
  enum class Trozo { Tamanyo, Datos, FinDatos, Remolque };
  bool falla(std::string texto);
  bool termina_cabecera();
  bool entrega(const char* datos, std::size_t tam);
  bool linea_de_trozo(std::string_view linea);

  Sumidero cuerpo_;
  long long max_cuerpo_;
  Estado estado_ = Estado::Cabecera;
  Modo modo_ = Modo::HastaCierre;
  Trozo trozo_ = Trozo::Tamanyo;
  std::string pendiente_;  // header bytes, or a chunk line being gathered
  int codigo_ = 0;
  std::string razon_;
  std::map<std::string, std::string> cabeceras_;
  long long recibidos_ = 0;
  long long esperados_ = -1;
  long long resto_trozo_ = 0;
  std::string error_;
};

struct OpcionesHttp {
  unsigned espera_conexion_ms = 5000;  // connecting
  unsigned espera_datos_ms = 15000;    // every wait for bytes
  // A connection that brings fewer than `minimo_por_ventana` bytes in a
  // window of `ventana_ritmo_ms` is given up: a trickle never holds a
  // transfer for long.
  unsigned ventana_ritmo_ms = 30000;
  long long minimo_por_ventana = 1024;
  int max_redirecciones = 5;
  bool solo_local = true;              // refuse hosts that are not loopback
  long long max_cuerpo = 1LL << 31;
};

// The options of this process: DRUVHOST_TIMEOUT_MS sets the wait for data,
// DRUVHOST_RATE_WINDOW_MS the window of the minimum rate,
// DRUVHOST_ALLOW_REMOTE=1 lets the fetch reach other hosts than loopback.
OpcionesHttp opciones_http_del_entorno();

struct RespuestaHttp {
  enum class Resultado { Completa, Incompleta, Fallo };
  Resultado resultado = Resultado::Fallo;
  int codigo = 0;           // last status code (0: none received)
  long long recibidos = 0;  // body bytes handed to the sink
  long long esperados = -1;
  std::string error;        // why it is not complete
  std::string url_final;    // the address that answered, after redirects
};

// GETs `url`, following redirects; the body of a 200 answer goes to
// `cuerpo`. Completa only when the whole body arrived; Incompleta when the
// connection ended (stalled, or fell below the minimum rate) before; Fallo
// for every other outcome (bad address, refused, a status other than 200, a
// malformed or too large answer).
RespuestaHttp http_get(std::string_view url, const OpcionesHttp& opciones, const Sumidero& cuerpo);

}  // namespace druvhost
