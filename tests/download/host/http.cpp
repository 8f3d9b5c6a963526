// The stand-in host's HTTP/1.1 client.
#include "http.h"

#include <cctype>
#include <chrono>
#include <cstdlib>

#include "platform/env.h"
#include "platform/socket.h"

namespace druvhost {

namespace {

constexpr std::size_t kMaxCabecera = 64 * 1024;  // status line and headers
constexpr std::size_t kMaxLineaTrozo = 4096;     // a chunk-size or trailer line

std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string_view recorta(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A non-negative decimal (or hexadecimal) number that fits in 62 bits.
bool numero(std::string_view s, int base, long long& valor) {
  if (s.empty() || s.size() > 15) return false;
  valor = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    valor = valor * base + d;
  }
  return true;
}

// The path with every byte that may not stand in a request target
// percent-encoded (a blank becomes %20); false for control characters.
bool codifica_ruta(std::string_view ruta, std::string& out) {
  out.clear();
  for (char ch : ruta) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ' ' || c >= 0x80 || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}') {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return true;
}

// The minimum transfer rate of one connection, measured over consecutive
// windows from the request on.
class Ritmo {
 public:
  explicit Ritmo(const OpcionesHttp& o)
      : ventana_(std::chrono::milliseconds(o.ventana_ritmo_ms)),
        minimo_(o.minimo_por_ventana),
        inicio_(Reloj::now()) {}
  void recibidos(long n) { en_ventana_ += n; }
  // True once a whole window has passed with fewer bytes than the minimum;
  // a window that met it starts the next one.
  bool demasiado_lento() {
    Reloj::time_point ahora = Reloj::now();
    if (ahora - inicio_ < ventana_) return false;
    if (en_ventana_ < minimo_) return true;
    inicio_ = ahora;
    en_ventana_ = 0;
    return false;
  }
  std::string motivo() const {
    return "fewer than " + std::to_string(minimo_) + " bytes in " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(ventana_).count()) +
           " ms";
  }

 private:
  using Reloj = std::chrono::steady_clock;
  Reloj::duration ventana_;
  long long minimo_;
  Reloj::time_point inicio_;
  long long en_ventana_ = 0;
};

}  // namespace

std::string Direccion::texto() const {
  std::string h = servidor.find(':') != std::string::npos ? "[" + servidor + "]" : servidor;
  return "http://" + h + ":" + std::to_string(puerto) + ruta;
}

bool analiza_url(std::string_view url, Direccion& dir, std::string* error) {
  auto falla = [&](const std::string& t) {
    if (error) *error = t + ": " + std::string(url);
    return false;
  };
  std::string_view esquema = "http://";
  if (url.size() < esquema.size() || minusculas(url.substr(0, esquema.size())) != esquema)
    return falla("only http:// addresses are supported");
  url.remove_prefix(esquema.size());
  std::size_t fin = url.find_first_of("/?#");
  std::string_view autoridad = url.substr(0, fin);
  std::string_view resto = fin == std::string_view::npos ? "" : url.substr(fin);
  if (autoridad.find('@') != std::string_view::npos) return falla("user names are not supported");
  std::string_view servidor = autoridad, puerto;
  if (!autoridad.empty() && autoridad.front() == '[') {
    std::size_t cierre = autoridad.find(']');
    if (cierre == std::string_view::npos) return falla("bad address");
    servidor = autoridad.substr(1, cierre - 1);
    std::string_view tras = autoridad.substr(cierre + 1);
    if (!tras.empty()) {
      if (tras.front() != ':') return falla("bad address");
      puerto = tras.substr(1);
    }
  } else if (std::size_t dos = autoridad.rfind(':'); dos != std::string_view::npos) {
    servidor = autoridad.substr(0, dos);
    puerto = autoridad.substr(dos + 1);
  }
  if (servidor.empty()) return falla("no host in address");
  for (char c : servidor)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
          c == ':'))
      return falla("bad host name");
  dir.servidor = std::string(servidor);
  dir.puerto = 80;
  if (!puerto.empty()) {
    long long p;
    if (!numero(puerto, 10, p) || p < 1 || p > 65535) return falla("bad port");
    dir.puerto = static_cast<std::uint16_t>(p);
  }
  if (std::size_t almohadilla = resto.find('#'); almohadilla != std::string_view::npos)
    resto = resto.substr(0, almohadilla);
  std::string ruta;
  if (!codifica_ruta(resto, ruta)) return falla("control character in address");
  if (ruta.empty() || ruta.front() != '/') ruta.insert(0, "/");
  dir.ruta = ruta;
  return true;
}

bool resuelve_ubicacion(const Direccion& base, std::string_view ubicacion, Direccion& dir,
                        std::string* error) {
  ubicacion = recorta(ubicacion);
  if (ubicacion.empty()) {
    if (error) *error = "redirect without a location";
    return false;
  }
  if (ubicacion.find("://") != std::string_view::npos) return analiza_url(ubicacion, dir, error);
  if (ubicacion.substr(0, 2) == "//") return analiza_url("http:" + std::string(ubicacion), dir, error);
  std::string ruta;
  if (ubicacion.front() == '/') {
    ruta = std::string(ubicacion);
  } else {
    std::string carpeta = base.ruta.substr(0, base.ruta.find('?'));
    carpeta = carpeta.substr(0, carpeta.rfind('/') + 1);
    ruta = carpeta + std::string(ubicacion);
  }
  dir = base;
  if (!codifica_ruta(ruta, dir.ruta)) {
    if (error) *error = "control character in redirect location";
    return false;
  }
  return true;
}

AnalizadorRespuesta::AnalizadorRespuesta(Sumidero cuerpo, long long max_cuerpo)
    : cuerpo_(std::move(cuerpo)), max_cuerpo_(max_cuerpo) {}

bool AnalizadorRespuesta::falla(std::string texto) {
  estado_ = Estado::Error;
  error_ = std::move(texto);
  return false;
}

std::string AnalizadorRespuesta::cabecera(const std::string& nombre) const {
  auto it = cabeceras_.find(nombre);
  return it == cabeceras_.end() ? std::string() : it->second;
}

// Parses the status line and headers gathered in pendiente_ (without the
// blank line) and chooses how the body is delimited.
bool AnalizadorRespuesta::termina_cabecera() {
  std::string_view texto = pendiente_;
  std::size_t fin = texto.find('\n');
  std::string_view estado = texto.substr(0, fin);
  if (!estado.empty() && estado.back() == '\r') estado.remove_suffix(1);
  if (estado.size() < 12 || estado.substr(0, 7) != "HTTP/1." || estado[8] != ' ')
    return falla("malformed status line");
  long long c;
  if (!numero(estado.substr(9, 3), 10, c) || c < 100 || (estado.size() > 12 && estado[12] != ' '))
    return falla("malformed status line");
  codigo_ = static_cast<int>(c);
  razon_ = std::string(estado.size() > 13 ? estado.substr(13) : "");
  cabeceras_.clear();
  texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
  while (!texto.empty()) {
    fin = texto.find('\n');
    std::string_view linea = texto.substr(0, fin);
    texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    if (linea.empty()) continue;
    std::size_t dos = linea.find(':');
    if (dos == std::string_view::npos || dos == 0) return falla("malformed header line");
    std::string nombre = minusculas(linea.substr(0, dos));
    std::string valor(recorta(linea.substr(dos + 1)));
    auto [it, nuevo] = cabeceras_.emplace(nombre, valor);
    if (!nuevo) {
      if (nombre == "content-length" && it->second != valor)
        return falla("conflicting Content-Length headers");
      if (nombre != "content-length") it->second += ", " + valor;
    }
  }
  pendiente_.clear();
  if (codigo_ < 200) {  // an interim answer (100 Continue): the real one follows
    estado_ = Estado::Cabecera;
    return true;
  }
  if (codigo_ != 200) {  // a redirect or an error: its page is not read
    modo_ = Modo::SinCuerpo;
    estado_ = Estado::Completa;
    return true;
  }
  estado_ = Estado::Cuerpo;
  std::string codificacion = minusculas(cabecera("transfer-encoding"));
  if (codigo_ == 204 || codigo_ == 304) {
    modo_ = Modo::SinCuerpo;
  } else if (!codificacion.empty()) {
    std::string_view ultima = recorta(std::string_view(codificacion).substr(
        codificacion.rfind(',') == std::string::npos ? 0 : codificacion.rfind(',') + 1));
    if (ultima != "chunked") return falla("unsupported transfer coding " + codificacion);
    modo_ = Modo::Fragmentos;
    trozo_ = Trozo::Tamanyo;
  } else if (cabeceras_.count("content-length")) {
    if (!numero(cabecera("content-length"), 10, esperados_))
      return falla("malformed Content-Length");
    if (esperados_ > max_cuerpo_)
      return falla("too large: " + std::to_string(esperados_) + " bytes announced, at most " +
                   std::to_string(max_cuerpo_));
    modo_ = Modo::Longitud;
  } else {
    modo_ = Modo::HastaCierre;
  }
  if (modo_ == Modo::SinCuerpo || (modo_ == Modo::Longitud && esperados_ == 0))
    estado_ = Estado::Completa;
  return true;
}

bool AnalizadorRespuesta::entrega(const char* datos, std::size_t tam) {
  if (tam == 0) return true;
  if (recibidos_ + static_cast<long long>(tam) > max_cuerpo_)
    return falla("too large: more than " + std::to_string(max_cuerpo_) + " bytes");
  recibidos_ += static_cast<long long>(tam);
  if (cuerpo_ && !cuerpo_(datos, tam)) return falla("the received data could not be stored");
  return true;
}

// One line of the chunked framing: a size line or a trailer line.
bool AnalizadorRespuesta::linea_de_trozo(std::string_view linea) {
  if (trozo_ == Trozo::Remolque) {
    if (linea.empty()) estado_ = Estado::Completa;
    return true;
  }
  std::string_view tam = recorta(linea.substr(0, linea.find(';')));
  if (!numero(tam, 16, resto_trozo_)) return falla("malformed chunk size");
  trozo_ = resto_trozo_ == 0 ? Trozo::Remolque : Trozo::Datos;
  return true;
}

bool AnalizadorRespuesta::alimenta(const char* datos, std::size_t tam) {
  while (tam > 0) {
    switch (estado_) {
      case Estado::Error:
        return false;
      case Estado::Completa:
        return true;  // bytes after the response are ignored
      case Estado::Cabecera: {
        // Gather up to the blank line; only the bytes before it are taken.
        std::size_t antes = pendiente_.size();
        pendiente_.append(datos, std::min(tam, kMaxCabecera + 4 - antes));
        std::size_t desde = antes >= 3 ? antes - 3 : 0;
        std::size_t crlf = pendiente_.find("\r\n\r\n", desde);
        std::size_t lf = pendiente_.find("\n\n", desde ? desde + 1 : 0);
        std::size_t fin = std::min(crlf == std::string::npos ? std::string::npos : crlf + 4,
                                   lf == std::string::npos ? std::string::npos : lf + 2);
        if (fin == std::string::npos) {
          if (pendiente_.size() > kMaxCabecera) return falla("response header too large");
          return true;
        }
        std::size_t usados = fin - antes;
        pendiente_.resize(fin);
        datos += usados, tam -= usados;
        if (!termina_cabecera()) return false;
        break;
      }
      case Estado::Cuerpo:
        switch (modo_) {
          case Modo::SinCuerpo:
            return true;
          case Modo::HastaCierre:
            return entrega(datos, tam);
          case Modo::Longitud: {
            std::size_t n = static_cast<std::size_t>(
                std::min<long long>(static_cast<long long>(tam), esperados_ - recibidos_));
            if (!entrega(datos, n)) return false;
            if (recibidos_ == esperados_) estado_ = Estado::Completa;
            datos += n, tam -= n;
            break;
          }
          case Modo::Fragmentos:
            if (trozo_ == Trozo::Datos) {
              std::size_t n = static_cast<std::size_t>(
                  std::min<long long>(static_cast<long long>(tam), resto_trozo_));
              if (!entrega(datos, n)) return false;
              resto_trozo_ -= static_cast<long long>(n);
              datos += n, tam -= n;
              if (resto_trozo_ == 0) trozo_ = Trozo::FinDatos;
              break;
            }
            // A line: the size, the CRLF after the data, or a trailer.
            {
              std::size_t lf = std::string_view(datos, tam).find('\n');
              std::size_t n = lf == std::string_view::npos ? tam : lf + 1;
              pendiente_.append(datos, n);
              datos += n, tam -= n;
              if (pendiente_.size() > kMaxLineaTrozo) return falla("chunk line too long");
              if (lf == std::string_view::npos) break;
              std::string_view linea(pendiente_);
              linea.remove_suffix(1);
              if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
              std::string copia(linea);
              pendiente_.clear();
              if (trozo_ == Trozo::FinDatos) {
                if (!copia.empty()) return falla("chunk data longer than its size");
                trozo_ = Trozo::Tamanyo;
              } else if (!linea_de_trozo(copia)) {
                return false;
              }
            }
            break;
        }
        break;
    }
  }
  return estado_ != Estado::Error;
}

void AnalizadorRespuesta::fin_de_conexion() {
  if (estado_ == Estado::Cuerpo && modo_ == Modo::HastaCierre) estado_ = Estado::Completa;
}

OpcionesHttp opciones_http_del_entorno() {
  OpcionesHttp o;
  if (auto t = plat::get_env("DRUVHOST_TIMEOUT_MS")) {
    long long ms;
    if (numero(*t, 10, ms) && ms > 0 && ms < 3600000) o.espera_datos_ms = static_cast<unsigned>(ms);
  }
  if (auto t = plat::get_env("DRUVHOST_RATE_WINDOW_MS")) {
    long long ms;
    if (numero(*t, 10, ms) && ms > 0 && ms < 3600000) o.ventana_ritmo_ms = static_cast<unsigned>(ms);
  }
  if (auto r = plat::get_env("DRUVHOST_ALLOW_REMOTE")) o.solo_local = *r != "1";
  return o;
}

RespuestaHttp http_get(std::string_view url, const OpcionesHttp& opciones, const Sumidero& cuerpo) {
  RespuestaHttp r;
  Direccion dir;
  if (!analiza_url(url, dir, &r.error)) return r;
  for (int salto = 0;; ++salto) {
    r.url_final = dir.texto();
    if (opciones.solo_local && !plat::host_is_loopback(dir.servidor)) {
      r.error = "the stand-in host only connects to loopback addresses (set "
                "DRUVHOST_ALLOW_REMOTE=1 to allow " + dir.servidor + ")";
      return r;
    }
    plat::SocketHandle s = plat::tcp_connect(dir.servidor, dir.puerto,
                                             opciones.espera_conexion_ms, &r.error);
    if (s == plat::invalid_socket) return r;
    std::string host = dir.servidor.find(':') != std::string::npos ? "[" + dir.servidor + "]"
                                                                    : dir.servidor;
    if (dir.puerto != 80) host += ":" + std::to_string(dir.puerto);
    std::string peticion = "GET " + dir.ruta + " HTTP/1.1\r\nHost: " + host +
                           "\r\nUser-Agent: druvhost\r\nAccept-Encoding: identity\r\n"
                           "Connection: close\r\n\r\n";
    // Only the body of the final 200 answer goes to the caller's sink.
    const AnalizadorRespuesta* actual = nullptr;
    AnalizadorRespuesta a(
        [&](const char* d, std::size_t n) {
          if (actual->codigo() != 200) return true;
          r.recibidos += static_cast<long long>(n);
          return !cuerpo || cuerpo(d, n);
        },
        opciones.max_cuerpo);
    actual = &a;
    if (!plat::socket_send_all(s, peticion.data(), peticion.size(), opciones.espera_datos_ms)) {
      plat::socket_close(s);
      r.error = "cannot send the request to " + r.url_final;
      return r;
    }
    char buf[16384];
    std::string corte;  // why the connection ended early, if it did
    Ritmo ritmo(opciones);
    while (a.estado() != AnalizadorRespuesta::Estado::Completa &&
           a.estado() != AnalizadorRespuesta::Estado::Error) {
      if (ritmo.demasiado_lento()) {
        corte = ritmo.motivo();
        break;
      }
      long n = plat::socket_receive(s, buf, sizeof buf, opciones.espera_datos_ms);
      if (n == plat::socket_closed) {
        a.fin_de_conexion();
        if (a.estado() != AnalizadorRespuesta::Estado::Completa)
          corte = "the connection was closed before the end of the answer";
        break;
      }
      if (n == plat::socket_timed_out) {
        corte = "no data for " + std::to_string(opciones.espera_datos_ms) + " ms";
        break;
      }
      if (n < 0) {
        corte = "the connection failed";
        break;
      }
      ritmo.recibidos(n);
      a.alimenta(buf, static_cast<std::size_t>(n));
    }
    plat::socket_close(s);
    r.codigo = a.codigo();
    r.esperados = a.codigo() == 200 ? a.esperados() : -1;
    if (a.estado() == AnalizadorRespuesta::Estado::Error) {
      r.error = a.error() + " (" + r.url_final + ")";
      return r;
    }
    bool es_redireccion = r.codigo == 301 || r.codigo == 302 || r.codigo == 303 ||
                          r.codigo == 307 || r.codigo == 308;
    if (es_redireccion && !a.cabecera("location").empty()) {
      if (salto >= opciones.max_redirecciones) {
        r.error = "too many redirects (" + r.url_final + ")";
        return r;
      }
      Direccion siguiente;
      if (!resuelve_ubicacion(dir, a.cabecera("location"), siguiente, &r.error)) return r;
      dir = siguiente;
      continue;
    }
    if (r.codigo == 0) {
      r.error = (corte.empty() ? "no answer" : corte) + " (" + r.url_final + ")";
      return r;
    }
    if (r.codigo != 200) {
      r.error = "HTTP " + std::to_string(r.codigo) + " " + a.razon() + " (" + r.url_final + ")";
      return r;
    }
    if (a.estado() != AnalizadorRespuesta::Estado::Completa) {
      r.resultado = RespuestaHttp::Resultado::Incompleta;
      r.error = "incomplete download: " + corte + ", " + std::to_string(r.recibidos) +
                (r.esperados >= 0 ? " of " + std::to_string(r.esperados) : std::string()) +
                " bytes received (" + r.url_final + ")";
      return r;
    }
    r.resultado = RespuestaHttp::Resultado::Completa;
    r.error.clear();
    return r;
  }
}

}  // namespace druvhost
