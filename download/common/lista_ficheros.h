// The file-list block "druvget": the executables and libraries of the
// download manager with their dates, laid out for the serialisation reader:
//   u16 n, n chars  ">>>>>druvget>>>>>"
//   u32 k, k x u32  dates (seconds since 1970 UTC, 0xFFFFFFFF: no date)
//   k x (u16 n, n chars)  file names, in the order of the dates
//   u16 n, n chars  "<<<<<druvget<<<<<"
// Built at compile time; the launcher's and the library's copies differ
// only in the dates.
#pragma once

#include <array>
#include <string_view>

#include "binario.h"
#include "progcomp.h"

namespace druv {

// The i-th file name (i < kNumFicheros), written into `out`; its length.
constexpr std::size_t nombre_fichero(std::uint32_t i, char (&out)[16]) {
  std::string_view fijos[] = {"druvget.exe", "druvdl.dll", "druvhost.dll"};
  std::size_t n = 0;
  auto pon = [&](std::string_view s) {
    for (char c : s) out[n++] = c;
  };
  auto tres = [&](std::uint32_t v) {
    out[n++] = static_cast<char>('0' + v / 100), out[n++] = static_cast<char>('0' + v / 10 % 10),
    out[n++] = static_cast<char>('0' + v % 10);
  };
  if (i < 3) {
    pon(fijos[i]);
  } else if (i < 105) {  // the program's modules
    pon("druvm");
    tres(i - 2);
    pon(".dll");
  } else {  // the language resources
    pon("druvr");
    out[n++] = static_cast<char>('0' + (i - 104) / 10), out[n++] = static_cast<char>('0' + (i - 104) % 10);
    pon(".dll");
  }
  return n;
}

constexpr std::array<std::uint8_t, kTamListaFicheros> construye_lista(bool con_fechas) {
  std::array<std::uint8_t, kTamListaFicheros> a{};
  Escritor<kTamListaFicheros> w{a};
  auto cadena = [&](std::string_view s) {
    w.u16(static_cast<std::uint32_t>(s.size()));
    for (char c : s) w.u8(static_cast<unsigned char>(c));
  };
  cadena(">>>>>druvget>>>>>");
  w.u32(kNumFicheros);
  for (std::uint32_t i = 0; i < kNumFicheros; ++i)
    w.u32(con_fechas ? 1546300800u + i * 3600u : 0xFFFFFFFFu);  // from 2019-01-01 00:00
  for (std::uint32_t i = 0; i < kNumFicheros; ++i) {
    char nombre[16] = {};
    cadena(std::string_view(nombre, nombre_fichero(i, nombre)));
  }
  cadena("<<<<<druvget<<<<<");
  if (w.pos != kTamListaFicheros) throw "file-list block size";  // fails the constant evaluation
  return a;
}

}  // namespace druv
