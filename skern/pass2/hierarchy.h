// The hierarchy build of skern2: events during loading, the graph, the
// root symbol, the .hie file and the tree viewer's start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
  // .hie file; false when the hierarchy outputs are dropped.
  bool build();
  std::string hie_name() const;
  std::uint32_t root() const { return root_; }

  // Starts the tree viewer on `hie` and returns its exit status.
  int start_viewer(const std::string& hie, bool listing, bool screen,
                   const std::string& listing_name);

 private:
  void write_event(std::uint32_t a, std::uint32_t b, std::uint8_t event, std::string_view text);
  void symbol_event(std::uint8_t event, const SymbolRecord& s, unsigned line);

  unsigned char* at(std::uint32_t address) const;
  std::uint32_t allocate(std::size_t size, unsigned char** where);
  std::uint32_t find_node(std::uint32_t number) const;
  std::uint32_t new_node(std::string_view text);
  void set_node(std::uint32_t number, std::uint32_t node);
  std::string node_text(std::uint32_t node) const;
  void append_unique(std::uint32_t node, int field, std::uint32_t symbol);
  void push_front(std::uint32_t owner, int field, std::uint32_t symbol, std::uint8_t flag);
  std::uint32_t class_record(std::uint32_t node, bool create);
  void link(std::uint32_t node, std::uint32_t number, std::uint32_t caller);
  void record_location(std::uint32_t node, unsigned line, bool replace);
  void u39(int number, std::uint32_t a, std::uint32_t b, std::uint8_t event, std::string_view text);
  bool read_events();

  std::vector<std::uint32_t> all_numbers() const;
  bool defined_function(std::uint32_t node) const;
  void walk_up(std::uint32_t number, int depth, int& best_depth, std::uint32_t& best);
  std::uint32_t lookup_spec(std::string spec, bool& found);
  bool choose_root();
  bool write_hie(const std::string& name);

  Pass2& run_;
  std::FILE* events_ = nullptr;
  std::string events_name_;
  bool failed_ = false;
  std::vector<bool> files_seen_;
  int current_file_ = -1;

  // The graph: slots of encoded bucket-block addresses.
  std::vector<std::uint32_t> slots_;
  std::uint32_t slot_count_ = 0;
  std::uint32_t bucket_size_ = 0;
  int file_ = -1;  // current file while the events are read
  std::vector<std::uint32_t> hie_files_;  // file flags as first entered
  std::uint32_t root_ = 0;
};

}  // namespace skern2
