// One run of skern2: the argument check, the option file and settings, the
// loading of the records, the outputs, the clean-up of the temporary files,
// the closing statistics and the abnormal end.
#include <cstdio>
#include <cstring>

#include "hierarchy.h"
#include "pass2.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace skern2 {
namespace {

// Set before the abnormal-end hook is installed, because the hook takes no arguments and finds the
// run here. While it is null, the hook only ends the progress line and flushes.
Pass2* g_run = nullptr;
// Stays null unless the hierarchy output is selected, so both ends of a run skip close_events
// without it.
HierarchyBuild* g_hierarchy = nullptr;

void print_hash_statistics(const Pass2& run) {
  SymbolTable::Stats st = run.symbols.stats();
  std::printf("     Hash table has %u slots, of which %u were used.\n", run.symbols.slots(),
              st.used_slots);
  std::printf("     Hash table buckets held %ld entries.\n", st.entries);
  std::printf("     Total buckets, all slots: %ld; Longest bucket chain in one slot: %ld.\n",
              st.buckets, st.longest_chain);
  std::printf("     ");
  std::printf("Highest lint number: %lu. ", static_cast<unsigned long>(run.symbols.highest_lint()));
  // With no internal number handed out, this shows the table's start value 0xFFFFFFFD, printed as
  // 4294967293.
  std::printf("Lowest internal number: %lu.\n",
              static_cast<unsigned long>(run.symbols.lowest_internal()));
}

std::uint32_t diagnostics(const Pass2& run) { return run.settings.global.diagnostics_mask; }

// The clean-up of an abnormal end: the output's closing sequences, the
// temporary files, the statistics and the memory report.
void abnormal_end_hook() {
  Pass2* run = g_run;
  skern::end_progress_line();
  std::fflush(stdout);
  if (!run) return;
  // The closing sequences go to the stream, so finish must come before close.
  if (run->writer.stream()) {
    run->writer.finish(true);
    run->writer.close();
  }
  if (g_hierarchy) g_hierarchy->close_events();
  // Closed before delete_temporaries, since the record file may be among those deleted and some
  // systems refuse to delete an open file.
  if (run->record_stream) {
    std::fclose(run->record_stream);
    run->record_stream = nullptr;
  }
  delete_temporaries(*run, true);
  if (diagnostics(*run) & skern::kDiagHashStatistics) {
    std::printf("     Symbol space: %lu symbols used.\n",
                static_cast<unsigned long>(run->symbols.count()));
    print_hash_statistics(*run);
  }
  std::fputs("Abnormal termination - further processing cancelled.\n", stdout);
  skern::print_memory_report(stdout, (diagnostics(*run) & skern::kDiagMemoryDetails) != 0);
  std::fflush(stdout);
}

void open_output(Pass2& run) {
  // A dump needs no page writer, so it is never opened here; the caller still calls finish and
  // close on it.
  if (!run.opt.dump_file.empty()) {
    run.page.width = 80;
    return;
  }
  if (!(run.OutputSelection & skern::kOutListing)) return;
  bool console = run.screen || plat::is_console_name(run.page.output_name);
  if (console) {
    // run_skern2 later compares the name with "con" to tell the viewer that the listing went to
    // the console.
    run.page.output_name = "con";
    run.page.width = run.screen ? 200 : 79;
    skern::fill_tree_chars(run.settings.global.tree_chars, true);
  }
  run.writer.heading = page_heading;
  run.writer.open(run, console, run.opt.append);
  if (run.writer.postscript()) {
    // In PostScript the tree characters are letters of the line-drawing
    // font CLD, switched to and back around each one.
    static const char kLetters[] = "AGJKDagjkd&juorKJDGKJ";
    // The first entry becomes ")s l(A)s f(". Its leading parenthesis closes the PostScript string
    // being written and its last one opens the next, so these entries fit only inside an open
    // string. kLetters must hold at least kTreeCharCount letters.
    for (int i = 0; i < skern::kTreeCharCount; ++i)
      run.settings.global.tree_chars[i] = std::string(")s l(") + kLetters[i] + ")s f(";
  }
  run.writer.start();
}

}  // namespace

Pass2* current_run() { return g_run; }
void set_current_run(Pass2* run) { g_run = run; }

void delete_temporaries(Pass2& run, bool abnormal) {
  // This bit keeps all three files, while keep_record spares only the record file. Names can still
  // be empty when a run ends early, hence the tests below.
  if (diagnostics(run) & skern::kDiagKeepTemporaries) return;
  if (!run.opt.keep_record && !run.opt.record_file.empty()) plat::delete_file(run.opt.record_file);
  if (!run.opt.option_file.empty()) plat::delete_file(run.opt.option_file);
  if (!run.opt.pass1_file.empty()) plat::delete_file(run.opt.pass1_file);
}

int run_skern2(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "$") != 0) skern::issue(skern::Msg::U22);

  // Static, because g_run keeps pointing to it after this function returns.
  static Pass2 run;
  set_current_run(&run);
  skern::set_second_pass(true);
  skern::install_interrupt();
  skern::set_abnormal_end_hook(abnormal_end_hook);
  // Both names are stored before the first step that can fail, so an abnormal end knows which
  // files to delete.
  run.opt.record_file = argv[2];
  run.opt.option_file = argv[3];

  if (!read_option_file(run)) {
    skern::issue(skern::Msg::U4, {run.opt.option_file});
    skern::abnormal_end();
  }
  // Runs ahead of the other options because read_settings needs the settings name and the masks.
  prescan_options(run);

  skern::GlobalSettings& g = run.settings.global;
  g.diagnostics_mask = run.opt.diagnostics;
  g.override_mask = run.opt.override_mask;
  if (!skern::read_settings(run.opt.settings_name, skern::default_settings_search(), run.settings))
    skern::abnormal_end();
  skern::clear_location();

  // The settings supply the starting values and scan_options then applies the option lines over
  // them; the reverse order would lose the options.
  run.OutputSelection = g.OutputSelection;
  run.restrictions = g.XrefRestrictions;
  run.screen = g.screen_output;
  scan_options(run);
  if (skern::error_flag()) skern::abnormal_end();

  // A positive bucket size is taken as it is. Otherwise the division rounds down and one is added,
  // so slots times bucket size exceeds the capacity: 1000 symbols in 300 slots give 3 + 1 = 4,
  // room for 1200 in single blocks.
  std::uint32_t bucket = g.bucket_size > 0 ? static_cast<std::uint32_t>(g.bucket_size)
                                           : g.symbol_capacity / g.hash_slots + 1;
  run.symbols.init(g.hash_slots, bucket);
  if (!complete_output_selection(run)) skern::issue(skern::Msg::U6);
  choose_printer(run);

  static HierarchyBuild hierarchy(run);
  if (run.OutputSelection & skern::kOutHierarchy) {
    // Set before open_events, so that the abnormal end after a failed open still reaches
    // close_events.
    g_hierarchy = &hierarchy;
    if (!hierarchy.open_events()) skern::abnormal_end();
    // Must be installed before load_records, which reports events while it reads.
    run.hierarchy = &hierarchy;
  }

  std::fputs("Merging usage records", stdout);
  std::fflush(stdout);
  skern::set_progress_line_open(true);
  load_records(run);
  skern::end_progress_line();
  skern::clear_location();
  // An interrupt seen by now skips the listing and the hierarchy, but the clean-up and closing
  // messages below still run.
  bool suppressed = plat::interrupt_requested();

  bool wants_listing_file = (run.OutputSelection & skern::kOutListing) &&
                            run.opt.dump_file.empty() && !run.screen;
  // The default name comes from the first module, which is known only once the records are loaded.
  if (wants_listing_file && run.page.output_name.empty()) {
    run.page.output_name = default_listing_name(run);
    std::printf("Output sent to: '%s'\n", run.page.output_name.c_str());
  }
  run.date_text = make_date_text(g.dateformat);

  std::uint32_t total = run.symbols.count();
  if (!suppressed) {
    open_output(run);
    // Called even when no listing is selected, as it also supplies the symbol count. It must
    // precede hierarchy.build, which empties the pool holding the symbol records.
    total = produce_listing(run);
    run.writer.finish(false);
    run.writer.close();
  }
  std::string hie;
  bool hie_built = false;
  if (!suppressed && (run.OutputSelection & skern::kOutHierarchy)) {
    // With no symbols there is nothing to build: both bits are cleared and hie_built stays false,
    // so no viewer starts.
    if (total == 0) {
      skern::issue(skern::Msg::D4);
      run.OutputSelection &= static_cast<std::uint8_t>(~(skern::kOutHierarchy | skern::kOutTreeViewer));
    } else {
      hie_built = hierarchy.build();
      hie = hierarchy.hie_name();
    }
  }
  if (g_hierarchy) g_hierarchy->close_events();

  delete_temporaries(run, false);
  if (!skern::error_flag())
    std::printf("SKERN complete.   Symbol space: %lu symbols used.\n",
                static_cast<unsigned long>(total));
  if (diagnostics(run) & skern::kDiagHashStatistics) print_hash_statistics(run);
  if (hie_built && (run.OutputSelection & skern::kOutTreeViewer) && !skern::error_flag()) {
    bool listing = (run.OutputSelection & skern::kOutListing) && run.opt.dump_file.empty();
    // The viewer's status becomes the result of the run, and this path returns before the memory
    // report and the release of the pools. Without a viewer the result is 1.
    int status = hierarchy.start_viewer(hie, listing, run.screen || run.page.output_name == "con",
                                        run.page.output_name);
    std::fflush(stdout);
    return status;
  }
  skern::print_memory_report(stdout, (diagnostics(run) & skern::kDiagMemoryDetails) != 0);
  std::fflush(stdout);
  skern::release_pools();
  return 1;
}

}  // namespace skern2
