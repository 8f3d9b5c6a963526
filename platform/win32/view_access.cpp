// Win32 copies to and from views: a section keeps its size while it is
// mapped, so a peer cannot cut a view short and a copy always succeeds.
#include <cstring>

#include "platform/shared_memory.h"

namespace plat {

bool read_view(const void* from, void* to, std::size_t size) {
  std::memcpy(to, from, size);
  return true;
}

bool write_view(void* to, const void* from, std::size_t size) {
  std::memcpy(to, from, size);
  return true;
}

}  // namespace plat
