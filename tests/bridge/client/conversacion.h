// bdcclient's command line: the library, the service and the conversation,
//   LIBRARY SERVICE -- CMD ARG... -- CMD ARG... ...
// where each ARG is L:<int>, T:<text>, B:<int>,<int>,... or $name (the
// output called `name` of the most recent command that produced one).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "comdat_bytes.h"

namespace bdcc {

struct Argumento {
  enum Clase { kLong, kTexto, kEnteros, kReferencia } clase = kLong;
  std::int32_t l = 0;
  std::string texto;  // kTexto: the text; kReferencia: the output name
  std::vector<std::int32_t> enteros;
};

struct Paso {
  std::int32_t cmd = 0;
  std::vector<Argumento> args;
};

struct Conversacion {
  std::string libreria;
  std::string servicio;
  std::vector<Paso> pasos;
};

// Parses argv[1..]; false with a message on a malformed line.
bool lee_conversacion(const std::vector<std::string>& args, Conversacion* c, std::string* error);

// Reads a signed 32-bit integer written in decimal (a sign allowed); a value
// outside -2147483648..2147483647 is refused.
bool lee_entero(const std::string& s, std::int32_t* v);

// The input values of a step: literals as given, references looked up in
// `salidas` (name -> value). Values are named "p0", "p1", ... False with a
// message when a reference has no value or names a double.
bool resuelve(const Paso& paso, const std::map<std::string, Valor>& salidas,
              std::vector<Valor>* entrada, std::string* error);

}  // namespace bdcc
