// The hierarchy build after the listing: the graph rebuilt from the
// events, the root chosen and the .hie file written.
#include "hierarchy.h"

#include "skern/diagnostics.h"

namespace skern2 {

bool HierarchyBuild::build() {
  if (failed_ || !events_) return false;
  std::fputs("Building .hie file.", stdout);
  std::fflush(stdout);
  bool ok = read_events();
  std::fputs("\n", stdout);
  if (!ok) {
    skern::issue(skern::Msg::D9);
    return false;
  }
  switch (choose_root()) {
    case Root::Chosen:
      return write_hie(hie_name());
    case Root::NoFunctions:
      // D4 drops the hierarchy outputs; the run itself goes on as one.
      return false;
    case Root::NotFound:
      // A -tf root that does not exist fails the run.
      skern::set_error_flag();
      return false;
  }
  return false;
}

}  // namespace skern2
