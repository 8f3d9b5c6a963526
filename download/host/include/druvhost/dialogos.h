/* Host dialogs: panels, controls, the three-button dialog and modal boxes. */
#ifndef DRUVHOST_DIALOGOS_H
#define DRUVHOST_DIALOGOS_H

#include "druvhost/tipos.h"

DRUVHOST_C_INICIO

/* A new panel whose children are laid out as `disposicion` says ("aa":
 * one below the other). */
DRUVHOST_API druv_panel* panel_crea(const char* disposicion);
/* Adds a control (taken over) to the panel. */
DRUVHOST_API void panel_anade(druv_panel* panel, druv_control** control);
/* Adds a sub-panel (taken over) to the panel. */
DRUVHOST_API void panel_anadePanel(druv_panel* panel, druv_panel** subpanel);
/* Releases a panel that was not handed to a dialog. */
DRUVHOST_API void panel_destruye(druv_panel** panel);

/* An edit control named `nombre` bound to the caller's text `*dato`: when
 * the dialog is accepted the control replaces *dato by a new host copy of
 * the edited text (the old one released with widestr_destruye). At most
 * `limite` characters. `*dato` must outlive the dialog. */
DRUVHOST_API druv_control* nousar_edittext_creaConDato_u(const char* nombre, char16_t** dato,
                                                        uint32_t limite);
/* A check box named `nombre` with label `etiqueta`, bound to the caller's
 * flag `*dato` (written when the dialog is accepted). */
DRUVHOST_API druv_control* nousar_check_crea_u(const char* nombre, const char16_t* etiqueta,
                                               druv_bool* dato);
/* The about panel: program name, description, a flag (1), the picture
 * (taken over) and a reserved value (0). */
DRUVHOST_API druv_panel* dpacerca_creaPanel(const char16_t* nombre, const char16_t* descripcion,
                                            druv_bool con_imagen, druv_imagen** imagen,
                                            int32_t reservado);
/* Runs the modal three-button dialog named `nombre` over `padre` with the
 * title and the panel (taken over). The accept and second buttons are
 * texts (NULL: no such button); the cancel button's text comes from the
 * message table `cancelar`. The last two values are 1 and 0. CIERTO when
 * the user accepted. */
DRUVHOST_API druv_bool dlgokcan_lanza3Botones_u(druv_ventana* padre, const char* nombre,
                                                const char16_t* titulo, druv_panel** panel,
                                                const char16_t* aceptar, const char16_t* segundo,
                                                druv_fn_tabla_mensajes cancelar, int32_t opcion1,
                                                int32_t opcion2);

/* Modal boxes over `padre`: a warning, an information, a failure. */
DRUVHOST_API void dlgavis_aviso_u(druv_ventana* padre, const char16_t* texto);
DRUVHOST_API void dlgavis_informacion_u(druv_ventana* padre, const char16_t* texto);
DRUVHOST_API void dlgavis_fallo_u(druv_ventana* padre, const char16_t* texto);
/* Closes the shell's splash dialog (nothing when none is shown). */
DRUVHOST_API void dpacerca_cierraDialogoSplash(void);

DRUVHOST_C_FIN

#endif
