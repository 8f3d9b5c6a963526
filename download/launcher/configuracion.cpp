// The configuration block carried in the launcher's image.
#include "configuracion.h"

#include "marcadores.h"

namespace druv {

// The library folder beside the program's folder, with this platform's
// separator (a rewritten value may use either separator).
#if defined(_WIN32)
#define DRUV_DLLS_POR_DEFECTO u"..\\Dlls"
#else
#define DRUV_DLLS_POR_DEFECTO u"../Dlls"
#endif

// One entry: its key, its room and whether it is a text entry.
#define DRUV_TAM(clave, ancho) ::druv::tam_entrada(sizeof(u"" #clave) / 2 - 1, ancho)
#define DRUV_CAMPO(clave, ancho) std::array<char16_t, DRUV_TAM(clave, ancho)> clave;
#define DRUV_VALOR(clave, valor, ancho, texto) \
  construye_entrada<DRUV_TAM(clave, ancho)>(u"" #clave, valor, ancho, texto)

// The entries in the order they lie in the image: one object, so the
// order is the members' order.
struct BloqueConfiguracion {
  DRUV_CAMPO(version, 1)
  DRUV_CAMPO(fecha, 10)
  DRUV_CAMPO(instalador_pregunta_idioma, 2)
  DRUV_CAMPO(instalador, 2)
  DRUV_CAMPO(idioma, 1)
  DRUV_CAMPO(modo, 1)
  DRUV_CAMPO(titulo_aplicacion, 170)
  DRUV_CAMPO(directorio_instalar, 85)
  DRUV_CAMPO(directorio_dlls, 60)
};

extern const BloqueConfiguracion cfg;
const BloqueConfiguracion cfg = {
    DRUV_VALOR(version, u"R", 1, false),
    DRUV_VALOR(fecha, u"0x00000000", 10, false),
    DRUV_VALOR(instalador_pregunta_idioma, u"No", 2, false),
    DRUV_VALOR(instalador, u"No", 2, false),
    DRUV_VALOR(idioma, u"0", 1, false),
    DRUV_VALOR(modo, u"0", 1, false),
    DRUV_VALOR(titulo_aplicacion, u"", 170, true),
    DRUV_VALOR(directorio_instalar, u"", 85, true),
    DRUV_VALOR(directorio_dlls, DRUV_DLLS_POR_DEFECTO, 60, true),
};

namespace {
struct DefClave {
  const char16_t* nombre;
  std::size_t ancho;
  bool texto;
  const char16_t* entrada;
};

const DefClave kClaves[kNumClaves] = {
    {u"version", 1, false, cfg.version.data()},
    {u"fecha", 10, false, cfg.fecha.data()},
    {u"instalador_pregunta_idioma", 2, false, cfg.instalador_pregunta_idioma.data()},
    {u"instalador", 2, false, cfg.instalador.data()},
    {u"idioma", 1, false, cfg.idioma.data()},
    {u"modo", 1, false, cfg.modo.data()},
    {u"titulo_aplicacion", 170, true, cfg.titulo_aplicacion.data()},
    {u"directorio_instalar", 85, true, cfg.directorio_instalar.data()},
    {u"directorio_dlls", 60, true, cfg.directorio_dlls.data()},
};

const DefClave& def(Clave c) { return kClaves[static_cast<int>(c)]; }
std::size_t largo(const char16_t* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}
}  // namespace

const char16_t* nombre_clave(Clave c) { return def(c).nombre; }
std::size_t ancho_clave(Clave c) { return def(c).ancho; }
bool es_clave_texto(Clave c) { return def(c).texto; }

const char16_t* config_entrada(Clave c) { return sin_plegar(def(c).entrada); }

const char16_t* config_desde_valor(Clave c) {
  return config_entrada(c) + 6 + largo(def(c).nombre);
}

char16_t config_caracter(Clave c) { return *config_desde_valor(c); }

std::u16string config_valor_texto(Clave c) {
  const DefClave& d = def(c);
  return valor_texto_entrada(config_entrada(c), std::u16string_view(d.nombre, largo(d.nombre)),
                             d.ancho);
}

}  // namespace druv
