// Shared pieces of the end-to-end tests: where the 32-bit programs are, a
// fresh object namespace per test program, a message box log per test, and
// a running session with the stand-in library.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cliente.h"
#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"
#include "platform/dynlib.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/shared_memory.h"

namespace puente {

namespace fs = std::filesystem;

// The folder of the 32-bit parabrig and the stand-in libraries' folder.
inline std::string bin32() {
  if (auto v = plat::get_env("TT_BIN32_DIR"); v && !v->empty()) return *v;
  return TT_BIN32_DIR_DEFAULT;
}
inline std::string parabrig() { return bin32() + "/" + plat::program_file_name("parabrig"); }
inline std::string libreria(const std::string& base) {
  return bin32() + "/../lib/" + plat::library_file_name(base);
}
inline std::string bin64() {
  auto v = plat::get_env("TT_BIN_DIR");
  return v ? *v : plat::directory_part(plat::self_path());
}

inline std::string lee_fichero(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One namespace for the whole test program, removed at its end.
class EntornoNamespace : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tt_puente_" + std::to_string(plat::process_id()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "ns");
    fs::permissions(dir_ / "ns", fs::perms::owner_all, fs::perm_options::replace);
    plat::set_env("TT_OBJECT_DIR", (dir_ / "ns").string());
  }
  void TearDown() override { fs::remove_all(dir_); }
  static fs::path raiz() {
    return fs::temp_directory_path() / ("tt_puente_" + std::to_string(plat::process_id()));
  }

 private:
  fs::path dir_;
};

// Per test: a fresh folder, the message box log of the programs it starts
// and a service name of its own.
class PuenteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    nombre_ = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : nombre_)
      if (c == '/') c = '_';
    dir_ = EntornoNamespace::raiz() / nombre_;
    fs::create_directories(dir_);
    log_ = dir_ / "boxes.log";
    plat::set_env("TT_MESSAGE_BOX_LOG", log_.string());
  }
  void TearDown() override {
    // Once client and server are gone no command data block of the test's
    // service can be opened: a file a dead process left behind is stale, and
    // the namespace ignores it.
    if (cliente_vivo_) return;
    for (const auto& e : fs::directory_iterator(EntornoNamespace::raiz() / "ns")) {
      const std::string f = e.path().filename().string();
      if (f.find(servicio()) == std::string::npos || f.find("_Com__comdat") == std::string::npos)
        continue;
      if (plat::FileMappingHandle m = plat::open_file_mapping(f)) {
        plat::close_file_mapping(m);
        ADD_FAILURE() << "still open in the namespace: " << f;
      }
    }
  }

  std::string servicio() const { return "svc_" + nombre_; }
  // The message boxes recorded so far, one "<caption>\t<text>" per entry.
  std::vector<std::string> cajas() const {
    std::vector<std::string> v;
    std::istringstream in(lee_fichero(log_));
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // True when an assertion report with this expression text was shown.
  bool hubo_assert(const std::string& expr) const {
    for (const std::string& c : cajas())
      if (c.rfind("Assert com32x64\t", 0) == 0 && c.find("Expr: " + expr) != std::string::npos &&
          c.size() == c.find("Expr: " + expr) + 6 + expr.size())
        return true;
    return false;
  }

  std::string nombre_;
  fs::path dir_;
  fs::path log_;
  bool cliente_vivo_ = false;
};

// The printed lines of a response's outputs, "name = value".
inline std::vector<std::string> lineas(const bdcc::Respuesta& r) {
  std::vector<std::string> v;
  for (const auto& x : r.salidas) v.push_back(x.nombre + " = " + bdcc::muestra(x));
  return v;
}

// The board entry of a service, or -1.
inline int indice_servicio(const std::string& nombre) {
  const std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return -1;
  for (int i = 0; i < cx_mcbase_NUM_MAX_SERVICIOS; ++i) {
    const std::uint8_t* e = mcbase + cx_mcbase_OFF_SERVICIOS + cx_mcbase_TAM_SERVICIO * i;
    if (std::string(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), cx_serv_TAM_NOMBRE)) == nombre)
      return i;
  }
  return -1;
}

inline std::uint32_t palabra(const std::uint8_t* mcserv, std::uint32_t off) {
  return cx_le_u32(mcserv + off);
}

}  // namespace puente
