// SHA-256, for checking that a downloaded file is the one its list names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace druvhost {

class Sha256 {
 public:
  Sha256();
  void anade(const void* datos, std::size_t tam);
  // The digest as 64 lower-case hexadecimal digits; the object is spent.
  std::string hex();

 private:
  void bloque(const std::uint8_t* p);
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> pendiente_{};
  std::size_t num_pendiente_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace druvhost
