// What the driver composes after the scan: the tail of the pass-1 option
// file, the completed OutputSelection, the verbose report, the record-file
// name and the search for the pass programs.
#include "driver.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "skern/diagnostics.h"

namespace skern::driver {

namespace {

// Longest name the program search composes.
constexpr size_t kFileNameBuffer = 1024;

// The separator goes in only once `out` holds text, so an empty list gives an empty string and the
// first item gets no separator before it.
std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (const std::string& i : items) {
    if (!out.empty()) out += sep;
    out += i;
  }
  return out;
}

}  // namespace

// The result points into the environs of `st.settings`, so it is valid only while those settings
// live and their list is left unchanged. It is null when there are no settings or no blocks, and
// callers test for that.
const skern::EnvironBlock* chosen_environ(const DriverState& st) {
  if (st.environ_chosen) return st.environ_chosen;
  if (!st.settings || st.settings->environs.empty()) return nullptr;
  return &st.settings->environs.front();
}

// Must run before the arguments are routed, since it overwrites nearly everything the options
// change. The masks taken by the pre-scan survive because main puts them into `settings.global`
// before the settings are read. The state keeps a pointer to `settings`, which must therefore
// outlive it.
void apply_settings(const skern::Settings& settings, DriverState& st) {
  const skern::GlobalSettings& g = settings.global;
  st.settings = &settings;
  st.OutputSelection = g.OutputSelection;
  st.XrefRestrictions = g.XrefRestrictions;
  st.DiagnosticsMask = g.diagnostics_mask;
  st.OverrideMask = g.override_mask;
  st.nested_comments = g.nested_comments;
  st.force_cpp = g.force_cpp;
  st.tri_convert = g.tri_convert;
  st.mask = g.mask;
  st.variable_headers = g.variable_headers;
  // A size of 0 makes pass1_trailer leave out the $iobuf line.
  st.iobuf_size = g.buffer_sizes[2];
  st.default_ext = g.default_ext;
  st.cpp_ext = g.cpp_ext;
  if (!g.skern_options.empty()) st.extra_options = g.skern_options;
  // Only 0 or 1 is set here; -xs later raises it to 2. Main adds its own xs line for the value 1
  // alone, so the option is not written twice.
  st.save_xref = g.xref_save ? 1 : 0;
  st.verbose = g.verbose;
  st.screen_output = g.screen_output;
  st.temp_dir = g.tmp_dir;
}

// Call this only after every argument has been routed, since the `_given` flags and
// `environ_chosen` decide which block lines are still to be written. Main appends the late items
// after these lines, so sources, macros and + options come last in the file.
std::vector<std::string> pass1_trailer(const DriverState& st) {
  const std::string sw(1, st.sw);
  std::vector<std::string> out;
  const skern::EnvironBlock* env = chosen_environ(st);

  if (st.variable_headers) out.push_back("+fvh");
  if (st.iobuf_size != 0) out.push_back(sw + "$iobuf=" + std::to_string(st.iobuf_size));
  // The chosen block's extra options replace the global ones.
  if (env && !env->skern_options.empty())
    out.push_back(env->skern_options);
  else if (st.extra_options && !st.extra_options->empty())
    out.push_back(*st.extra_options);
  // Neither +fcp nor -fcp is passed on when it is routed; they only switch `force_cpp`, so the
  // final state is written here.
  if (st.force_cpp) out.push_back("+fcp");
  {
    // The extension lnt is put before the list: with the default cpp and c and the switch
    // character '-', the line is -ext(lnt,cpp,c). An empty list still gives -ext(lnt).
    std::string ext = sw + "ext(lnt";
    for (const std::string& e : st.default_ext) ext += "," + e;
    out.push_back(ext + ")");
  }
  if (env && !st.environ_chosen) {  // -e wrote all of the block already
    // An explicit -c replaces only the compiler of the block and an explicit -m only its model;
    // the other lines of the block are still written.
    if (!st.compiler_given) environ_compiler_lines(*env, st.sw, out);
    if (!st.model_given) environ_model_lines(*env, st.sw, out);
    environ_detail_lines(*env, st.sw, out);
  }
  // This stands outside the test above because route_environ does not write the library classes,
  // so a block chosen by -e needs the line too.
  if (env && !st.libclass_given) {
    std::string lib = libclass_line(env->libclass);
    if (!lib.empty()) out.push_back(lib);
  }
  // A `comments` value of zero means the block says nothing and the global setting holds. With 'y'
  // nesting is on; another value turns it off even when the global setting is on.
  bool nest = env && env->comments ? env->comments == 'y' : st.nested_comments;
  out.push_back(nest ? "+fnc" : sw + "fnc");
  if (st.mask == 127) out.push_back("+fzh");
  if (!st.tri_convert) out.push_back(sw + "ftg");
  out.push_back("+fdi");
  // -p: the preprocessed text goes to the -o file when one was named.
  if (st.preprocess_only && !st.output_name.empty()) out.push_back(sw + "ot(" + st.output_name + ")");
  return out;
}

std::string verbose_report(std::uint8_t sel, std::uint8_t restrictions) {
  constexpr std::uint8_t kLibHeaderLimits =
      skern::kRestrictUnlessDefined | skern::kRestrictUnlessUsed;
  std::vector<std::string> outputs;
  if (sel & skern::kOutListing) outputs.emplace_back("cross-reference");
  if (sel & skern::kOutHierarchy) outputs.emplace_back(".hie file");
  if (sel & skern::kOutTreeViewer) outputs.emplace_back("call ARBRO");
  std::string text = "Output selected: " + join(outputs, ", ") + "\n";
  // The restrictions concern the cross-reference, so they are left out when no listing is
  // selected.
  if ((sel & skern::kOutListing) && restrictions) {
    std::vector<std::string> items;
    if (restrictions & skern::kRestrictLocals) items.emplace_back("locals");
    if (restrictions & skern::kRestrictMacros) items.emplace_back("macros");
    if (restrictions & skern::kRestrictLibHeader) {
      std::string lib = "lib hdr symbols";
      // The words build up in two steps. Both limit bits give "lib hdr symbols not defined,
      // declared, or used", the first alone gives "not defined or declared", the second alone "not
      // used".
      if (restrictions & kLibHeaderLimits) {
        lib += " not ";
        if ((restrictions & kLibHeaderLimits) == kLibHeaderLimits)
          lib += "defined, declared, or ";
        else if (restrictions & skern::kRestrictUnlessDefined)
          lib += "defined or declared";
        if (restrictions & skern::kRestrictUnlessUsed) lib += "used";
      }
      items.push_back(lib);
    }
    // The standard-header restrictions (kRestrictHideLibUsages,
    // kRestrictUnlessDefinedThere) have no word here.
    if (!items.empty()) text += "Xref restricts: " + join(items, ", ") + "\n";
  }
  return text;
}

// The late name can be reused because main calls this after append_late_to_pass1 has deleted that
// file. When the record is saved or pass 1 is skipped, the output base decides: "out" becomes
// "out.xie", while "out.dat" stays as it is.
std::string record_file_name(const DriverState& st, const std::string& late_name) {
  if (st.save_xref == 0 && !st.skip_pass1) return late_name;
  std::string base = st.output_base();
  return has_extension(base) ? base : base + ".xie";
}

std::optional<std::string> find_pass_program(const std::string& base, const std::string& own_dir) {
  if (plat::file_exists(base)) return base;
  std::vector<std::string> dirs;
  if (auto path = plat::get_env("PATH")) dirs = plat::split_path_list(*path);
  // The driver's own directory is tried last, so a program found along PATH wins over the one
  // beside the driver.
  if (!own_dir.empty()) dirs.push_back(own_dir);
  for (const std::string& dir : dirs) {
    std::string candidate = plat::with_trailing_separator(dir) + base;
    // Tested before the file is looked up: a name of 1024 characters is still tried, one of 1025
    // ends the search even if a later directory holds the program.
    if (candidate.size() > kFileNameBuffer) {
      skern::issue(skern::Msg::U35, {short{1}});  // ends the run
      return std::nullopt;
    }
    if (plat::file_exists(candidate)) return candidate;
  }
  // An empty string inside the optional means "not found", which differs from nullopt: start_pass
  // then tries the bare program name, whereas nullopt makes it end the run.
  return std::string();
}

}  // namespace skern::driver
