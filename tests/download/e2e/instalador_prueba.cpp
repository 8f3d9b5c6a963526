// Stand-in installer for the end-to-end tests on platforms that start only
// real programs: it records, in instalado.txt in the folder it was started
// in, where and as what it was started, as the fixture's installer scripts
// do ("installed from <name>", or "instalado desde <name>" for the Spanish
// edition, told by its file name).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* nombre = argc > 0 && argv[0] ? argv[0] : "";
  const bool castellano = std::strstr(nombre, "Castellano") != nullptr;
  std::FILE* f = std::fopen("instalado.txt", "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write instalado.txt\n");
    return 1;
  }
  std::fprintf(f, "%s%s\n", castellano ? "instalado desde " : "installed from ", nombre);
  if (std::fclose(f) != 0) return 1;
  std::printf("%s installer: done\n", castellano ? "Druv 2019 (Castellano)" : "Druv 2019 (English)");
  return 0;
}
