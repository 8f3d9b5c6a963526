// Panels, controls, the three-button dialog and the boxes of the stand-in
// host. A dialog is shown on the terminal; its answers come from the
// answers file when there is one, from the user otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "guion.h"
#include "interno.h"
#include "platform/console.h"
#include "texto.h"

using druvhost::Llamada;

// Builds trees of panels and controls and shows them as text on the terminal. A panel owns its
// picture, controls and subpanels, so deleting the root frees the whole tree; the functions that
// add to a panel or show it null the caller's pointer as they take ownership. Controls point at
// the caller's variables, which must stay valid until the dialog returns. The dialog works on
// copies of those values, takes answers from the answers file or the console, writes back only on
// accept, and then deletes the tree. Cancelling, warnings and failures are also noted in the run's
// outcome.
druv_panel::~druv_panel() {
  delete imagen;
  for (druv_panel* p : subpaneles) delete p;
}

namespace druvhost {

bool& splash_visible() {
  static bool visible = false;
  return visible;
}

// Flushed at each line, so that text sent to a pipe is not held back and keeps its place among the
// messages on standard error.
void muestra(const std::string& linea) {
  std::fputs(linea.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool pregunta(const std::string& texto, std::string& respuesta) {
  std::fputs(texto.c_str(), stdout);
  std::fflush(stdout);
  // False means that no line could be read, which callers must tell from an empty answer; the
  // newline closes the unanswered prompt.
  if (!plat::read_console_line(respuesta)) {
    std::fputc('\n', stdout);
    return false;
  }
  // An answer of blanks alone becomes empty, which the dialog takes as keeping the shown value.
  // Leading spaces stay.
  while (!respuesta.empty() && (respuesta.back() == '\r' || respuesta.back() == ' '))
    respuesta.pop_back();
  return true;
}

namespace {

// The answers file keys of a control: its own name, and the short English
// names of the download dialog's two controls.
std::string respuesta_control(const druv_control& c, bool* hay) {
  // The control's own name comes first, so it wins when the file holds both that and the short
  // name.
  std::string v = respuesta_guion(c.nombre, hay);
  if (*hay) return v;
  if (c.nombre == "directorio") return respuesta_guion("folder", hay);
  if (c.nombre == "instalar") return respuesta_guion("install", hay);
  return v;
}

// Walks depth first, a panel's own controls before those of its subpanels; this fixes the order in
// which they are shown, asked and logged. The pointers gathered are borrowed and last only as long
// as the tree.
void recoge(druv_panel* panel, std::vector<druv_panel*>& acerca,
            std::vector<druv_control*>& controles) {
  if (panel->es_acerca) acerca.push_back(panel);
  for (auto& c : panel->controles) controles.push_back(c.get());
  for (druv_panel* p : panel->subpaneles) recoge(p, acerca, controles);
}

// Exact lower-case matches only. "Y" is neither yes nor no, so the console asks again, while in
// the answers file it clears the box.
bool es_si(const std::string& v) { return v == "1" || v == "y" || v == "yes" || v == "s" || v == "si"; }
bool es_no(const std::string& v) { return v == "0" || v == "n" || v == "no"; }

}  // namespace
}  // namespace druvhost

extern "C" {

druv_panel* panel_crea(const char* disposicion) {
  Llamada("panel_crea").c(disposicion);
  auto* p = new druv_panel;
  p->disposicion = disposicion ? disposicion : "";
  return p;
}

void panel_anade(druv_panel* panel, druv_control** control) {
  Llamada("panel_anade").p(panel).r(control && *control ? druvhost::entre_comillas((*control)->nombre) : "NULL");
  if (!control || !*control) return;
  if (!panel) {
    // Ownership passes even without a panel: the control is deleted here, so the caller's pointer
    // is null afterwards in both cases.
    delete *control;
  } else {
    panel->controles.emplace_back(*control);
  }
  *control = nullptr;
}

void panel_anadePanel(druv_panel* panel, druv_panel** subpanel) {
  Llamada("panel_anadePanel").p(panel).p(subpanel ? *subpanel : nullptr);
  if (!subpanel || !*subpanel) return;
  if (!panel) {
    delete *subpanel;
  } else {
    panel->subpaneles.push_back(*subpanel);
  }
  *subpanel = nullptr;
}

void panel_destruye(druv_panel** panel) {
  Llamada("panel_destruye").p(panel ? *panel : nullptr);
  if (!panel) return;
  delete *panel;
  *panel = nullptr;
}

druv_control* nousar_edittext_creaConDato_u(const char* nombre, char16_t** dato, uint32_t limite) {
  Llamada("nousar_edittext_creaConDato_u").c(nombre).t(dato ? *dato : nullptr).n(limite);
  auto* c = new druv_control();
  c->tipo = druv_control::Tipo::Edicion;
  c->nombre = nombre ? nombre : "";
  // Keeps the address of the caller's pointer, not the text, so that accepting can put a new
  // string there. The text must come from malloc, because the old one is released with std::free.
  c->texto = dato;
  c->limite = limite;
  return c;
}

druv_control* nousar_check_crea_u(const char* nombre, const char16_t* etiqueta, druv_bool* dato) {
  // -1 in the log stands for a null dato, as distinct from an unmarked 0.
  Llamada("nousar_check_crea_u").c(nombre).t(etiqueta).n(dato ? *dato : -1);
  auto* c = new druv_control();
  c->tipo = druv_control::Tipo::Casilla;
  c->nombre = nombre ? nombre : "";
  c->etiqueta = etiqueta ? etiqueta : u"";
  c->marca = dato;
  return c;
}

druv_panel* dpacerca_creaPanel(const char16_t* nombre, const char16_t* descripcion,
                               druv_bool con_imagen, druv_imagen** imagen, int32_t reservado) {
  Llamada("dpacerca_creaPanel").t(nombre).t(descripcion).n(con_imagen).p(imagen ? *imagen : nullptr).n(reservado);
  auto* p = new druv_panel;
  p->es_acerca = true;
  p->nombre = nombre ? nombre : u"";
  p->descripcion = descripcion ? descripcion : u"";
  // The picture is taken over whatever con_imagen says; that flag is only logged.
  if (imagen) {
    p->imagen = *imagen;
    *imagen = nullptr;
  }
  return p;
}

druv_bool dlgokcan_lanza3Botones_u(druv_ventana* padre, const char* nombre, const char16_t* titulo,
                                   druv_panel** panel, const char16_t* aceptar,
                                   const char16_t* segundo, druv_fn_tabla_mensajes cancelar,
                                   int32_t opcion1, int32_t opcion2) {
  using namespace druvhost;
  const char16_t* cancelar_texto = texto_de_tabla(cancelar, idioma_actual());
  // A named object, unlike in most functions here, so that its line is written on return, when the
  // answer and the final values are known.
  Llamada log("dlgokcan_lanza3Botones_u");
  log.p(padre).c(nombre).t(titulo).p(panel ? *panel : nullptr).t(aceptar).t(segundo)
      .t(cancelar_texto).n(opcion1).n(opcion2);
  druv_panel* p = panel ? *panel : nullptr;
  // From here the tree belongs to this function, which deletes it whether the user accepts or
  // cancels.
  if (panel) *panel = nullptr;
  std::vector<druv_panel*> acerca;
  std::vector<druv_control*> controles;
  if (p) recoge(p, acerca, controles);

  muestra("== " + a_utf8(titulo) + " ==");
  for (druv_panel* a : acerca) {
    muestra(a_utf8(a->nombre));
    muestra(a_utf8(a->descripcion));
    if (a->imagen)
      muestra("[picture " + std::to_string(a->imagen->ancho) + "x" + std::to_string(a->imagen->alto) + "]");
  }
  // The values as the controls show them; written back only on accept.
  std::vector<std::u16string> textos(controles.size());
  // Both lists run parallel to controles; the control's type decides which of the two is used at
  // index i.
  std::vector<druv_bool> marcas(controles.size());
  for (std::size_t i = 0; i < controles.size(); ++i) {
    druv_control* c = controles[i];
    if (c->tipo == druv_control::Tipo::Edicion) {
      textos[i] = c->texto && *c->texto ? *c->texto : u"";
      muestra("  " + c->nombre + ": " + a_utf8(textos[i]));
    } else {
      marcas[i] = c->marca ? *c->marca : FALSO;
      muestra("  [" + std::string(marcas[i] ? "x" : " ") + "] " + a_utf8(c->etiqueta));
    }
  }
  muestra("  buttons: " + a_utf8(aceptar) + (segundo ? " / " + a_utf8(segundo) : "") + " / " +
          a_utf8(cancelar_texto));

  bool aceptado = false;
  if (guion().activo) {
    bool hay = false;
    std::string d = respuesta_guion("dialog", &hay);
    // An answers file without a "dialog" key accepts; any value but "accept" cancels. The control
    // answers are applied in either case, but on cancel they reach only the log.
    aceptado = !hay || d == "accept";
    for (std::size_t i = 0; i < controles.size(); ++i) {
      std::string v = respuesta_control(*controles[i], &hay);
      if (!hay) continue;
      if (controles[i]->tipo == druv_control::Tipo::Edicion) textos[i] = desde_utf8(v);
      else marcas[i] = es_si(v) ? CIERTO : FALSO;
    }
  } else {
    std::string r;
    for (std::size_t i = 0; i < controles.size(); ++i) {
      druv_control* c = controles[i];
      if (c->tipo == druv_control::Tipo::Edicion) {
        // An empty answer keeps the shown text, so a field cannot be emptied from the console; the
        // answers file can do that with an empty value.
        if (pregunta("  " + c->nombre + " [" + a_utf8(textos[i]) + "]: ", r) && !r.empty())
          textos[i] = desde_utf8(r);
      } else {
        // Asks again while the answer is neither yes, no nor empty; an empty one leaves the mark
        // as shown.
        while (pregunta("  " + a_utf8(c->etiqueta) + " [" + (marcas[i] ? "Y/n" : "y/N") + "]: ", r) &&
               !r.empty() && !es_si(r) && !es_no(r)) {
        }
        if (es_si(r)) marcas[i] = CIERTO;
        if (es_no(r)) marcas[i] = FALSO;
      }
    }
    while (pregunta("  " + a_utf8(aceptar) + " (a) or " + a_utf8(cancelar_texto) + " (c)? ", r)) {
      if (r == "a" || r == "c") break;
    }
    aceptado = r == "a";
  }
  if (aceptado) {
    for (std::size_t i = 0; i < controles.size(); ++i) {
      druv_control* c = controles[i];
      if (c->tipo == druv_control::Tipo::Edicion && c->texto) {
        // An edit control takes no more than its limit.
        if (c->limite && textos[i].size() > c->limite) textos[i].resize(c->limite);
        // The old string is released before its pointer is replaced. A limit of 0 leaves the text
        // whole; a limit of 5 cuts "abcdefg" to "abcde", counted in char16_t units.
        std::free(*c->texto);
        *c->texto = nueva_u16(textos[i]);
      } else if (c->tipo == druv_control::Tipo::Casilla && c->marca) {
        *c->marca = marcas[i];
      }
    }
  }
  muestra(aceptado ? "  accepted" : "  cancelled");
  std::string valores;
  for (std::size_t i = 0; i < controles.size(); ++i)
    valores += ", " + controles[i]->nombre + "=" +
               (controles[i]->tipo == druv_control::Tipo::Edicion ? entre_comillas(a_utf8(textos[i]))
                                                                  : std::to_string(marcas[i]));
  // The accept flag comes first, then every control as name=value, for instance 1, instalar=1.
  // After a cancel these are the values entered, not those the caller still has.
  log.resultado(std::string(aceptado ? "1" : "0") + valores);
  // Only now, since the log text above still reads the names and types of the controls.
  delete p;
  // Changes the outcome only if it is still completado, so a failure noted earlier stands.
  if (!aceptado) druvhost::anota_cancelacion();
  return aceptado ? CIERTO : FALSO;
}

void dlgavis_aviso_u(druv_ventana* padre, const char16_t* texto) {
  Llamada("dlgavis_aviso_u").p(padre).t(texto);
  druvhost::muestra("[warning] " + druvhost::a_utf8(texto));
  // A warning makes the run count as failed, just as dlgavis_fallo_u does; dlgavis_informacion_u
  // leaves the outcome alone.
  druvhost::anota_fallo();
}

void dlgavis_informacion_u(druv_ventana* padre, const char16_t* texto) {
  Llamada("dlgavis_informacion_u").p(padre).t(texto);
  druvhost::muestra("[information] " + druvhost::a_utf8(texto));
}

void dlgavis_fallo_u(druv_ventana* padre, const char16_t* texto) {
  Llamada("dlgavis_fallo_u").p(padre).t(texto);
  druvhost::muestra("[failure] " + druvhost::a_utf8(texto));
  druvhost::anota_fallo();
}

void dpacerca_cierraDialogoSplash(void) {
  // Logged before the flag is cleared, or it would say "none" every time.
  Llamada("dpacerca_cierraDialogoSplash").resultado(druvhost::splash_visible() ? "closed" : "none");
  druvhost::splash_visible() = false;
}

}  // extern "C"
