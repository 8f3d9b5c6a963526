// The download manager's program picture and icon, drawn at compile time:
// a blue square with a white arrow pointing down onto a tray.
#include <array>

#include "binario.h"
#include "progcomp.h"

namespace druv {

namespace {

// True when (x, y) (y = 0 at the top, in a square of side n) lies on the
// arrow or the tray.
constexpr bool en_flecha(int x, int y, int n) {
  int c = n / 2;
  int eje = n / 10;                                                  // shaft half width
  if (y >= n / 6 && y < n / 2 && x >= c - eje && x <= c + eje) return true;  // shaft
  int punta = n / 2, alto = n / 4;                                   // head
  if (y >= punta && y < punta + alto) {
    int media = (punta + alto - y) * (n / 4) / alto;
    if (x >= c - media && x <= c + media) return true;
  }
  if (y >= n * 4 / 5 && y < n * 4 / 5 + n / 16 && x >= n / 6 && x < n - n / 6) return true;
  return false;
}

// Blue, brighter towards the top left; white on the arrow.
constexpr std::uint32_t color(int x, int y, int n) {
  if (en_flecha(x, y, n)) return 0xFFFFFF;
  std::uint32_t r = 20, g = 60 + 90 * (n - y) / n, b = 140 + 100 * (n - x) / n;
  return (r << 16) | (g << 8) | b;
}

constexpr std::array<std::uint8_t, kTamImagen> dibuja_imagen() {
  constexpr int n = 120;
  std::array<std::uint8_t, kTamImagen> a{};
  Escritor<kTamImagen> w{a};
  w.u8('B'), w.u8('M');  // BITMAPFILEHEADER
  w.u32(kTamImagen);
  w.u32(0);
  w.u32(54);
  w.u32(40);  // BITMAPINFOHEADER
  w.u32(n);
  w.u32(n);
  w.u16(1);
  w.u16(24);
  w.u32(0);
  w.u32(n * n * 3);
  w.u32(2835), w.u32(2835);  // 72 dpi
  w.u32(0), w.u32(0);
  for (int fila = n - 1; fila >= 0; --fila)  // bottom-up
    for (int x = 0; x < n; ++x) {
      std::uint32_t c = color(x, fila, n);
      w.u8(c & 0xFF), w.u8((c >> 8) & 0xFF), w.u8(c >> 16);  // B G R
    }
  return a;
}

// The images of the icon file: side and bits per pixel.
struct ImagenIcono {
  int lado;
  int bits;
};
constexpr ImagenIcono kIconos[] = {{24, 32}, {48, 8}, {48, 32}, {64, 32}};

constexpr std::uint32_t tam_imagen_icono(ImagenIcono i) {
  std::uint32_t paleta = i.bits <= 8 ? 4u << i.bits : 0;
  std::uint32_t color = ((i.lado * i.bits + 31) / 32) * 4 * i.lado;
  std::uint32_t mascara = ((i.lado + 31) / 32) * 4 * i.lado;
  return 40 + paleta + color + mascara;
}

// The 8-bit palette: a 6x6x6 colour cube and a grey ramp.
constexpr std::uint32_t color_paleta(int k) {
  if (k < 216) return ((k / 36) * 51 << 16) | ((k / 6 % 6) * 51 << 8) | (k % 6) * 51;
  int g = (k - 216) * 255 / 39;
  return (g << 16) | (g << 8) | g;
}

constexpr int indice_paleta(std::uint32_t c) {
  int r = ((c >> 16) & 0xFF) * 5 / 255, g = ((c >> 8) & 0xFF) * 5 / 255, b = (c & 0xFF) * 5 / 255;
  return r * 36 + g * 6 + b;
}

constexpr std::array<std::uint8_t, kTamIcono> dibuja_icono() {
  std::array<std::uint8_t, kTamIcono> a{};
  Escritor<kTamIcono> w{a};
  constexpr int num = sizeof kIconos / sizeof kIconos[0];
  w.u16(0), w.u16(1), w.u16(num);  // ICONDIR
  std::uint32_t desplazamiento = 6 + 16 * num;
  for (ImagenIcono i : kIconos) {  // ICONDIRENTRY
    w.u8(i.lado), w.u8(i.lado), w.u8(0), w.u8(0);
    w.u16(1), w.u16(i.bits);
    w.u32(tam_imagen_icono(i));
    w.u32(desplazamiento);
    desplazamiento += tam_imagen_icono(i);
  }
  for (ImagenIcono i : kIconos) {
    int n = i.lado;
    w.u32(40), w.u32(n), w.u32(2 * n), w.u16(1), w.u16(i.bits);
    w.u32(0), w.u32(tam_imagen_icono(i) - 40), w.u32(0), w.u32(0);
    w.u32(i.bits <= 8 ? 1u << i.bits : 0), w.u32(0);
    if (i.bits <= 8)
      for (int k = 0; k < (1 << i.bits); ++k) {
        std::uint32_t c = k < 256 ? color_paleta(k) : 0;
        w.u8(c & 0xFF), w.u8((c >> 8) & 0xFF), w.u8(c >> 16), w.u8(0);
      }
    for (int fila = n - 1; fila >= 0; --fila) {
      for (int x = 0; x < n; ++x) {
        std::uint32_t c = color(x, fila, n);
        if (i.bits == 32) w.u8(c & 0xFF), w.u8((c >> 8) & 0xFF), w.u8(c >> 16), w.u8(0xFF);
        else w.u8(indice_paleta(c));
      }
      for (int x = n * i.bits / 8; x % 4; ++x) w.u8(0);
    }
    int fila_mascara = ((n + 31) / 32) * 4;  // every pixel opaque
    for (int k = 0; k < fila_mascara * n; ++k) w.u8(0);
  }
  return a;
}

constexpr auto kImagen = dibuja_imagen();
constexpr auto kIcono = dibuja_icono();
static_assert(6 + 16 * 4 + tam_imagen_icono(kIconos[0]) + tam_imagen_icono(kIconos[1]) +
                  tam_imagen_icono(kIconos[2]) + tam_imagen_icono(kIconos[3]) ==
              kTamIcono);

}  // namespace

Bloque imagen_programa() { return {kImagen.data(), kImagen.size()}; }
Bloque icono_programa() { return {kIcono.data(), kIcono.size()}; }

}  // namespace druv
