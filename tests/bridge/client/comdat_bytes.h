// The client's own writer and reader of command data containers: the byte
// list of named, typed values the bridge reads its inputs from and writes
// its outputs to. Written independently of the server's code so that the
// end-to-end tests check one side against the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bdcc {

enum TipoDato : std::uint8_t {
  kDesconocido = 0,
  kLong = 3,
  kDouble = 4,
  kBuffer = 5,
  kCadena = 6,
};

struct Valor {
  std::uint8_t tipo = kDesconocido;
  std::string nombre;
  std::int32_t l = 0;               // kLong
  double d = 0;                     // kDouble
  std::vector<std::uint8_t> bytes;  // kBuffer, kCadena (without its zero), other codes
  bool nulo = false;                // kCadena: a missing text (count 0)

  static Valor Long(std::string nombre, std::int32_t v);
  static Valor Double(std::string nombre, double v);
  static Valor Buffer(std::string nombre, std::vector<std::uint8_t> b);
  static Valor Enteros(std::string nombre, const std::vector<std::int32_t>& v);
  static Valor Cadena(std::string nombre, const std::string& t);
  static Valor CadenaNula(std::string nombre);
};

// The container bytes for these values (count, then the records).
std::vector<std::uint8_t> codifica(const std::vector<Valor>& valores);

// Reads a container. False, with a reason, when the bytes do not hold the
// number of well-formed records the count announces; `valores` then holds
// the complete records before the fault. Codes the bridge never writes are
// kept as their payload bytes.
bool decodifica(const std::uint8_t* p, std::size_t n, std::vector<Valor>* valores,
                std::string* error);

// One value as bdcclient prints it after "<name> = ": L:<int>, D:<double>,
// T:<text> or T:(null), B:<hex bytes>, or ?<code>:<hex bytes>.
std::string muestra(const Valor& v);

}  // namespace bdcc
