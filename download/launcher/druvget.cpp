// druvget: points the process at the library folder and hands the run to
// the host shell; the shell's result is the exit code.
#include <string>

#include "arranque.h"
#include "platform/startup.h"
#include "textou.h"

int main() {
  std::u16string linea = druv::utf16_de_utf8(plat::process_command_line());
  const char16_t* resto = druv::salta_nombre_programa(linea.c_str());
  (void)druv::modo_presentacion();  // read as the start-up does; not handed on
  return druv::paso_principal(plat::module_handle(), resto);
}
