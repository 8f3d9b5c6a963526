// Inside the stand-in host: the objects behind the opaque types, the call
// log builder and the terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "druvhost/druvhost.h"

struct druv_ventana {
  int numero;
};

struct druv_imagen {
  bool es_icono = false;
  std::int32_t ancho = 0, alto = 0;
  std::uint16_t bits = 0;
  std::vector<std::uint8_t> bytes;
};

struct druv_control {
  enum class Tipo { Edicion, Casilla } tipo = Tipo::Edicion;
  std::string nombre;
  char16_t** texto = nullptr;  // Edicion: the caller's text
  std::uint32_t limite = 0;
  std::u16string etiqueta;     // Casilla
  druv_bool* marca = nullptr;  // Casilla: the caller's flag
};

struct druv_panel {
  std::string disposicion;
  bool es_acerca = false;  // an about panel
  std::u16string nombre, descripcion;
  druv_imagen* imagen = nullptr;
  std::vector<std::unique_ptr<druv_control>> controles;
  std::vector<druv_panel*> subpaneles;
  ~druv_panel();
};

struct druv_fichmem {
  std::string bytes;
};

struct druv_lector {
  const std::uint8_t* datos;
  std::size_t tam;
  std::size_t pos = 0;
};

struct druv_arr_ulong {
  std::vector<std::uint32_t> v;
};

struct druv_arr_cadenas_u {
  std::vector<char16_t*> v;  // each from nueva_u16
};

struct druv_cjt_cadenas {
  std::vector<char*> v;  // each from nueva_cad
};

struct druv_datos_autor {
  std::string autor;
};

namespace druvhost {

// New C texts owned by the caller (released with free through the
// matching destroy operation).
char16_t* nueva_u16(std::u16string_view t);
char* nueva_cad(std::string_view t);

// One line of the call log: the operation's name and its arguments, texts
// decoded from UTF-16 and quoted. The line is written when the object goes
// out of scope, so `Llamada("op").t(x).n(y);` logs one line.
class Llamada {
 public:
  explicit Llamada(const char* operacion);
  ~Llamada();
  Llamada& t(const char16_t* texto);      // UTF-16 text or NULL
  Llamada& c(const char* texto);          // 8-bit text or NULL
  Llamada& n(long long valor);            // number
  Llamada& p(const void* puntero);        // an object: "obj" or NULL
  Llamada& r(const std::string& crudo);   // preformatted
  // The result, appended as " -> <value>".
  Llamada& resultado(const std::string& valor);

 private:
  Llamada& arg(const std::string& a);
  std::string linea_;
  bool primero_ = true;
  std::string resultado_;
};

std::string texto_log(const char16_t* t);  // quoted, or NULL

// The terminal of the stand-in: prints a line on standard output, and asks
// a question, reading the answer from standard input (false at end of
// input).
void muestra(const std::string& linea);
bool pregunta(const std::string& pregunta, std::string& respuesta);

// Whether the shell's splash is shown.
bool& splash_visible();

// How the application's run went, as the host saw it; the shell's result.
// A failure outweighs a cancellation: the user cancelled a chooser or a
// dialog; a host operation failed, a failure or warning box was shown or an
// internal error was reported.
enum class Desenlace { completado = 0, fallido = 1, cancelado = 2 };
Desenlace& desenlace();
void anota_cancelacion();
void anota_fallo();

// The host's current language.
druv_idioma& idioma_actual();

// The language's name ("Castellano", ...) or nullptr.
const char16_t* nombre_de_idioma(druv_idioma idioma);
// The identifier whose name is `nombre` (case-insensitive), or -1.
druv_idioma idioma_por_nombre(std::string_view nombre);

// The text of a message table in a language (prefix removed), or nullptr.
const char16_t* texto_de_tabla(druv_fn_tabla_mensajes tabla, druv_idioma idioma);

// The answers file value for `clave` ("" when absent).
std::string respuesta_guion(const std::string& clave, bool* hay = nullptr);

}  // namespace druvhost
