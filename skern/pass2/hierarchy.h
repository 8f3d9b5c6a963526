// The hierarchy build of skern2: the events written while the records load,
// the graph rebuilt from them after the listing, the choice of the root
// symbol, the .hie file and the start of the tree viewer. Each job has its
// own file: hierarchy_events.cpp, hierarchy_rebuild.cpp, hierarchy_root.cpp,
// hierarchy_image.cpp, hierarchy_viewer.cpp; hierarchy.cpp runs them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "hierarchy_graph.h"
#include "pass2.h"

namespace skern2 {

class HierarchyBuild : public HierarchyEvents {
 public:
  explicit HierarchyBuild(Pass2& run) : run_(run) {}

  // Creates talmond1.tmp in the temporary directory; false (U14 issued)
  // when it cannot be created.
  bool open_events();
  // Closes and deletes talmond1.tmp.
  void close_events();
  bool failed() const { return failed_; }

  // Events while the records load.
  void file_entered(const SourceFile& file) override;
  void use(unsigned kind, const SymbolRecord& symbol, unsigned line,
           std::uint32_t function) override;
  void structure(unsigned kind, std::uint32_t number, unsigned line) override;
  void composed(const SymbolRecord& name, const SymbolRecord& first,
                std::uint32_t function) override;
  void end_of_records() override;

  // Rebuilds the graph from the events, chooses the root and writes the
  // .hie file; false when the hierarchy outputs are dropped (the run is
  // marked as failed only when a -tf root was not found or the file could
  // not be written).
  bool build();
  std::string hie_name() const;
  std::uint32_t root() const { return root_; }

  // Starts the tree viewer on `hie` and returns its exit status.
  int start_viewer(const std::string& hie, bool listing, bool screen,
                   const std::string& listing_name);

 private:
  // How the root was chosen.
  enum class Root { Chosen, NoFunctions, NotFound };

  void write_event(std::uint32_t a, std::uint32_t b, std::uint8_t event, std::string_view text);
  void symbol_event(std::uint8_t event, const SymbolRecord& s, unsigned line);

  bool read_events();
  Root choose_root();
  std::uint32_t lookup_spec(std::string spec, bool& found);
  std::uint32_t deepest_chain_head(const std::vector<std::uint32_t>& numbers);
  bool write_hie(const std::string& name);

  Pass2& run_;
  std::FILE* events_ = nullptr;
  std::string events_name_;
  bool failed_ = false;
  std::vector<bool> files_seen_;
  int current_file_ = -1;

  HieGraph graph_;
  std::vector<std::uint32_t> hie_files_;  // file flags as first entered
  std::uint32_t root_ = 0;
};

}  // namespace skern2
