// The languages and the message tables.
#include "progcomp.h"

#include <initializer_list>

namespace druv {

// ---- languages ----

namespace {
const char16_t* const kNombresIdioma[DRUV_NUM_IDIOMAS] = {
    u"Castellano", u"Frances",    u"Portugues",   u"Catalan",      u"Italiano",
    u"Brasileiro", u"Argentino",  u"Mexicano",    u"Ingles",       u"Gallego",
    u"Bulgaro",    u"Rumano",     u"Chino",       u"Aleman",       u"Chileno",
    u"Colombiano", u"Ecuatoriano", u"Peruano",    u"Ruso",         u"Hondurenyo",
    u"Panamenyo",  u"Boliviano",  u"Paraguayo",   u"Guatemalteco", u"Uruguayo",
    u"Tailandes",  u"Checo",      u"Croata",      u"Eslovaco",     u"Esloveno",
    u"Hungaro",    u"Polaco",     u"Serbio",      u"Turco",        u"Ucraniano",
    u"Birmano",    u"Camboyano",  u"Holandes"};
}  // namespace

const char16_t* nombre_idioma(druv_idioma idioma) {
  if (idioma < 0 || idioma >= DRUV_NUM_IDIOMAS) return nullptr;
  return kNombresIdioma[idioma];
}

// Catalogue order is identifier order but for the first six places, where
// Brasileiro (5) comes third and Portugues (2) fourth.
druv_idioma idioma_en_catalogo(int slot) {
  static const druv_idioma kPrimeros[6] = {
      DRUV_IDIOMA_CASTELLANO, DRUV_IDIOMA_FRANCES, DRUV_IDIOMA_BRASILEIRO,
      DRUV_IDIOMA_PORTUGUES,  DRUV_IDIOMA_CATALAN, DRUV_IDIOMA_ITALIANO};
  if (slot < 0 || slot >= DRUV_NUM_IDIOMAS) return -1;
  return slot < 6 ? kPrimeros[slot] : slot;
}

int slot_catalogo(druv_idioma idioma) {
  for (int s = 0; s < DRUV_NUM_IDIOMAS; ++s)
    if (idioma_en_catalogo(s) == idioma) return s;
  return -1;
}

// ---- message tables ----
//
// Slots in catalogue order. The Spanish text serves the Spanish-speaking
// editions and the languages of Spain without a text of their own; the
// English text serves every other language without a text of its own.

namespace {
enum Fuente : char { ES = 'e', EN = 'n' };
// Which fallback each catalogue slot takes.
constexpr Fuente kFuente[DRUV_NUM_IDIOMAS] = {
    ES, EN, EN, EN, ES, EN,  // Castellano Frances Brasileiro Portugues Catalan Italiano
    ES, ES, EN, ES, EN, EN,  // Argentino Mexicano Ingles Gallego Bulgaro Rumano
    EN, EN, ES, ES, ES, ES,  // Chino Aleman Chileno Colombiano Ecuatoriano Peruano
    EN, ES, ES, ES, ES, ES,  // Ruso Hondurenyo Panamenyo Boliviano Paraguayo Guatemalteco
    ES, EN, EN, EN, EN, EN,  // Uruguayo Tailandes Checo Croata Eslovaco Esloveno
    EN, EN, EN, EN, EN, EN,  // Hungaro Polaco Serbio Turco Ucraniano Birmano
    EN, EN};                 // Camboyano Holandes

struct Propio {
  druv_idioma idioma;
  const char16_t* texto;
};

constexpr druv_tabla_mensajes tabla(std::uint32_t numero, const char16_t* es,
                                    const char16_t* en, std::initializer_list<Propio> propios) {
  druv_tabla_mensajes t{};
  t.numero = numero;
  for (int s = 0; s < DRUV_NUM_IDIOMAS; ++s) t.textos[s] = kFuente[s] == ES ? es : en;
  for (const Propio& p : propios) {
    int s = p.idioma < 6 ? (p.idioma == DRUV_IDIOMA_BRASILEIRO ? 2
                            : p.idioma == DRUV_IDIOMA_PORTUGUES ? 3
                            : p.idioma == DRUV_IDIOMA_CATALAN   ? 4
                            : p.idioma == DRUV_IDIOMA_ITALIANO  ? 5
                                                                 : p.idioma)
                         : p.idioma;
    t.textos[s] = p.texto;
  }
  t.fin = nullptr;
  return t;
}
}  // namespace

const druv_tabla_mensajes* tabla_83376() {
  static const druv_tabla_mensajes t =
      tabla(7, u"<83376>Gestor de descargas de Druv", u"<83376>Druv download manager", {});
  return &t;
}

const druv_tabla_mensajes* tabla_83377() {
  static const druv_tabla_mensajes t = tabla(
      8,
      u"<83377>Permite descargar del servidor de Druv todas sus aplicaciones y proceder con la "
      u"instalación después de su descarga. El usuario podrá interrumpir la descarga en "
      u"cualquier momento y continuar con la misma más tarde, incluso aunque haya salido del "
      u"programa.",
      u"<83377>Allows to download from Druv's server all its applications and proceed with the "
      u"installation after its download. The user will be able to interrupt the download at any "
      u"given time and continue with it later on, even if the program has been closed.",
      {});
  return &t;
}

const druv_tabla_mensajes* tabla_123227() {
  static const druv_tabla_mensajes t =
      tabla(7, u"<123227>Instalar", u"<123227>Install", {});
  return &t;
}

const druv_tabla_mensajes* tabla_123228() {
  static const druv_tabla_mensajes t =
      tabla(7, u"<123228>Instalar automáticamente después de descargar.",
            u"<123228>Install automatically after downloading.", {});
  return &t;
}

const druv_tabla_mensajes* tabla_123229() {
  static const druv_tabla_mensajes t = tabla(
      8,
      u"<123229>Se ha interrumpido la descarga de los programas de Druv. Si lanza de nuevo el "
      u"gestor de descargas, se continuará descargando el resto de la aplicación.",
      u"<123229>The download of Druv programs has been interrupted. If you relaunch the download "
      u"manager, it will continue downloading the rest of the application.",
      {});
  return &t;
}

const druv_tabla_mensajes* tabla_123230() {
  static const druv_tabla_mensajes t = tabla(
      8,
      u"<123230>Se ha completado la descarga de los programas de Druv. Ahora puede realizar la "
      u"instalación de las aplicaciones que desee, de forma manual.",
      u"<123230>The download of Druv programs has been completed. Now you can carry out the "
      u"manual installation of the applications you wish to install.",
      {});
  return &t;
}

const druv_tabla_mensajes* tabla_123231() {
  static const druv_tabla_mensajes t =
      tabla(7, u"<123231>Iniciar descarga", u"<123231>Begin download", {});
  return &t;
}

const druv_tabla_mensajes* tabla_74694() {
  static const druv_tabla_mensajes t = tabla(7, u"<74694>Cancelar", u"<74694>Cancel", {});
  return &t;
}

const druv_tabla_mensajes* tabla_54002() {
  static const druv_tabla_mensajes t =
      tabla(7, u"<54002>Druv 2019 (Castellano)", u"<54002>Druv 2019 (English)",
            {{DRUV_IDIOMA_BRASILEIRO, u"<54002>Druv 2019 (Brasil)"},
             {DRUV_IDIOMA_ARGENTINO, u"<54002>Druv 2019 (Argentina)"},
             {DRUV_IDIOMA_MEXICANO, u"<54002>Druv 2019 (México)"}});
  return &t;
}

}  // namespace druv
