// The project option file from a compilation database.
#include "project.h"

#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "profile.h"

namespace profiles {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The language levels of -std and what the compiler predefines for them:
// __STDC_VERSION__ (0: none, as in C90) and __STRICT_ANSI__ for the ISO
// levels without GNU extensions.
struct LanguageLevel {
  const char* name;
  long version;
  bool strict;
};

constexpr LanguageLevel kLevels[] = {
    {"c89", 0, true},           {"c90", 0, true},           {"iso9899:1990", 0, true},
    {"iso9899:199409", 199409L, true},
    {"c99", 199901L, true},     {"c9x", 199901L, true},     {"iso9899:1999", 199901L, true},
    {"c11", 201112L, true},     {"c1x", 201112L, true},     {"iso9899:2011", 201112L, true},
    {"c17", 201710L, true},     {"c18", 201710L, true},     {"iso9899:2017", 201710L, true},
    {"iso9899:2018", 201710L, true},
    {"c2x", 202000L, true},     {"c23", 202311L, true},
    {"gnu89", 0, false},        {"gnu90", 0, false},
    {"gnu99", 199901L, false},  {"gnu9x", 199901L, false},
    {"gnu11", 201112L, false},  {"gnu1x", 201112L, false},
    {"gnu17", 201710L, false},  {"gnu18", 201710L, false},
    {"gnu2x", 202000L, false},  {"gnu23", 202311L, false},
};

void apply_level(const LanguageLevel& l, std::vector<MacroChange>& macros) {
  if (l.version) macros.push_back({true, "__STDC_VERSION__", std::to_string(l.version) + "L"});
  else macros.push_back({false, "__STDC_VERSION__", ""});
  if (l.strict) macros.push_back({true, "__STRICT_ANSI__", "1"});
}

std::string absolute(const std::string& dir, const std::string& path) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(dir) / p;
  return p.lexically_normal().string();
}

// The value of an option written joined ("-Idir") or as the next word
// ("-I dir"); `i` moves past what was used. False when it is not `flag`.
bool option_value(const std::vector<std::string>& args, std::size_t& i, std::string_view flag,
                  std::string& value) {
  std::string_view a = args[i];
  if (a.substr(0, flag.size()) != flag) return false;
  if (a.size() > flag.size()) {
    value = std::string(a.substr(flag.size()));
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

MacroChange macro_of(std::string_view text, bool define) {
  MacroChange m;
  m.define = define;
  std::size_t eq = define ? text.find('=') : std::string_view::npos;
  m.name = std::string(text.substr(0, eq));
  m.value = eq == std::string_view::npos ? (define ? "1" : "") : std::string(text.substr(eq + 1));
  return m;
}

// A change that can be an option word (-dNAME=VALUE). An -U goes to the
// header as #undef, since -u would keep the name undefined against the
// file's own #define, as -U does not.
bool fits_word(const MacroChange& m) { return m.define && fits_option_word({m.name, m.value}); }

// True when a name is changed twice: then every change goes to the header,
// where they keep their order.
bool names_repeat(const std::vector<MacroChange>& macros) {
  for (std::size_t i = 0; i < macros.size(); ++i)
    for (std::size_t j = i + 1; j < macros.size(); ++j)
      if (macros[i].name == macros[j].name) return true;
  return false;
}

std::string in_quotes(const std::string& path) { return "\"" + path + "\""; }

// The profile a file's flags call for: the profile itself, or the one of
// the file's target when that differs; null when no profile of that target
// was given.
const TargetProfile* profile_for(const ModuleFlags& f, const ProjectInfo& info) {
  if (info.profile.file.empty() || f.word_size == 0 || info.profile.word_size == 0 ||
      f.word_size == info.profile.word_size)
    return &info.profile;
  for (const TargetProfile& t : info.targets)
    if (t.word_size == f.word_size) return &t;
  return nullptr;
}

// A file of the build as the project file names it: once, with the flags
// of its first compile command and the profile they call for.
struct Unit {
  std::string path;
  ModuleFlags flags;
  const TargetProfile* profile;
};

// An assembler source (gcc reads .s, .S and .sx as assembler): the build
// compiles it, but it holds no C for the first pass to read.
bool is_assembler_source(std::string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  std::string_view ext = path.substr(dot + 1);
  return ext == "s" || ext == "S" || ext == "sx" || ext == "asm";
}

// The files of the build in the order of the database, each once; notes
// for the files compiled again with other flags, for targets without a
// profile and for the assembler sources left out.
std::vector<Unit> units_of(const std::vector<CompileEntry>& entries, const ProjectInfo& info,
                           std::vector<std::string>& notes) {
  std::vector<Unit> units;
  std::map<std::string, std::size_t> seen;
  std::set<std::string> noted;
  std::map<int, std::size_t> unserved;  // word size -> files without a profile of it
  std::set<std::string> assembler;
  for (const CompileEntry& e : entries) {
    Unit u{module_path(e), module_flags(e), nullptr};
    if (is_assembler_source(u.path)) {
      assembler.insert(u.path);
      continue;
    }
    auto [it, first] = seen.emplace(u.path, units.size());
    if (!first) {
      if (!(units[it->second].flags == u.flags) && noted.insert(u.path).second)
        notes.push_back(u.path + " is compiled more than once with different flags; it is analysed "
                        "once, with the flags of its first compile command");
      continue;
    }
    u.profile = profile_for(u.flags, info);
    if (!u.profile) {
      ++unserved[u.flags.word_size];
      u.profile = &info.profile;
    }
    units.push_back(std::move(u));
  }
  for (const auto& [bits, count] : unserved)
    notes.push_back(std::to_string(count) + (count == 1 ? " file is" : " files are") + " compiled with -m" +
                    std::to_string(bits) + ", but no profile of that target was given (--target-profile); " +
                    (count == 1 ? "it is" : "they are") + " read under the profile's own target");
  if (!assembler.empty())
    notes.push_back(std::to_string(assembler.size()) +
                    (assembler.size() == 1 ? " assembler source is" : " assembler sources are") +
                    " left out (" + *assembler.begin() + (assembler.size() == 1 ? ")" : ", ...)"));
  return units;
}

// The options of one scope's files: the build's directories before the
// profile's, the macros (as -d words where they can be, the rest in a
// header) and the forced includes.
void scope_options(std::string& t, const ModuleFlags& f, const TargetProfile& profile,
                   const ProjectInfo& info, std::vector<GeneratedHeader>& headers) {
  if (!f.include_dirs.empty() || !f.after_dirs.empty()) {
    t += "-i-\n";
    for (const std::string& d : f.include_dirs) t += "-i" + d + "\n";
    for (const std::string& d : profile.dirs) t += "-i" + d + "\n";
    for (const std::string& d : f.after_dirs) t += "-i" + d + "\n";
  }
  bool all_in_header = names_repeat(f.macros);
  std::string defines;
  for (const MacroChange& m : f.macros) {
    if (!all_in_header && fits_word(m)) t += "-d" + m.name + "=" + m.value + "\n";
    else defines += m.define ? "#define " + m.name + " " + m.value + "\n" : "#undef " + m.name + "\n";
  }
  if (!defines.empty()) {
    GeneratedHeader h;
    h.path = info.header_base + "-" + std::to_string(headers.size() + 1) + ".h";
    h.text = "/* Macros of the build's command line, written by skern-project. */\n" + defines;
    t += "-header(" + h.path + ")\n";
    headers.push_back(std::move(h));
  }
  for (const std::string& inc : f.includes) t += "-header(" + inc + ")\n";
}

}  // namespace

bool read_database(std::string_view text, std::vector<CompileEntry>& entries, std::string& error) {
  json db = json::parse(text.begin(), text.end(), nullptr, false);
  if (db.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!db.is_array()) {
    error = "not an array of compile commands";
    return false;
  }
  std::size_t n = 0;
  for (const json& e : db) {
    ++n;
    auto str = [&](const char* key) -> const std::string* {
      if (!e.is_object()) return nullptr;
      auto it = e.find(key);
      return it != e.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* dir = str("directory");
    const std::string* file = str("file");
    if (!dir || !file) {
      error = "entry " + std::to_string(n) + " lacks \"directory\" or \"file\"";
      return false;
    }
    CompileEntry c{*dir, *file, {}};
    auto args = e.find("arguments");
    if (args != e.end() && args->is_array()) {
      for (const json& a : *args) {
        if (!a.is_string()) {
          error = "entry " + std::to_string(n) + " has an argument that is no string";
          return false;
        }
        c.arguments.push_back(a.get<std::string>());
      }
    } else if (const std::string* command = str("command")) {
      c.arguments = split_command(*command);
    } else {
      error = "entry " + std::to_string(n) + " lacks \"arguments\" or \"command\"";
      return false;
    }
    entries.push_back(std::move(c));
  }
  return true;
}

std::vector<std::string> split_command(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word)), word.clear(), in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else if (c == '\'') {
      std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) close = command.size();
      word.append(command.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '"') {
      for (++i; i < command.size() && command[i] != '"'; ++i) {
        if (command[i] == '\\' && i + 1 < command.size() &&
            std::string_view("\"\\$`").find(command[i + 1]) != std::string_view::npos)
          ++i;
        word += command[i];
      }
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

ModuleFlags module_flags(const CompileEntry& entry) {
  ModuleFlags f;
  std::vector<std::string> quote, angle, system;
  const std::vector<std::string>& a = entry.arguments;
  for (std::size_t i = 1; i < a.size(); ++i) {
    std::string v;
    const std::string& w = a[i];
    if (w.rfind("-std=", 0) == 0) {
      for (const LanguageLevel& l : kLevels)
        if (w.substr(5) == l.name) apply_level(l, f.macros);
    } else if (w == "-ansi") {
      apply_level(kLevels[0], f.macros);
    } else if (w == "-m32" || w == "-m64") {
      f.word_size = w == "-m32" ? 32 : 64;
    } else if (w == "-pthread") {
      f.macros.push_back({true, "_REENTRANT", "1"});
    } else if (option_value(a, i, "-include", v)) {
      f.includes.push_back(absolute(entry.directory, v));
    } else if (option_value(a, i, "-isystem", v)) {
      system.push_back(absolute(entry.directory, v));
    } else if (option_value(a, i, "-iquote", v)) {
      quote.push_back(absolute(entry.directory, v));
    } else if (option_value(a, i, "-idirafter", v)) {
      f.after_dirs.push_back(absolute(entry.directory, v));
    } else if (option_value(a, i, "-I", v)) {
      angle.push_back(absolute(entry.directory, v));
    } else if (option_value(a, i, "-D", v)) {
      f.macros.push_back(macro_of(v, true));
    } else if (option_value(a, i, "-U", v)) {
      f.macros.push_back(macro_of(v, false));
    }
  }
  for (auto* list : {&quote, &angle, &system})
    f.include_dirs.insert(f.include_dirs.end(), list->begin(), list->end());
  return f;
}

std::string module_path(const CompileEntry& entry) { return absolute(entry.directory, entry.file); }

std::vector<std::string> profile_include_dirs(std::string_view text) {
  std::vector<std::string> dirs;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > 2 && line.substr(0, 2) == "-i" && line != "-i-") dirs.emplace_back(line.substr(2));
  }
  return dirs;
}

int profile_word_size(std::string_view text) {
  int bits = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.substr(0, 2) == "//") continue;
    for (std::size_t at = line.find("-sp"); at != std::string_view::npos; at = line.find("-sp", at + 1)) {
      bool word_start = at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t';
      int bytes = 0;
      for (std::size_t k = at + 3; k < line.size() && line[k] >= '0' && line[k] <= '9' && bytes < 1000; ++k)
        bytes = 10 * bytes + (line[k] - '0');
      if (word_start && bytes > 0) bits = 8 * bytes;
    }
  }
  return bits;
}

std::string project_text(const std::vector<CompileEntry>& entries, const ProjectInfo& info,
                         std::vector<GeneratedHeader>& headers, std::vector<std::string>& notes) {
  std::vector<Unit> units = units_of(entries, info, notes);
  std::string t;
  t += "// Project option file of skern, written by skern-project from\n//   " + info.database +
       "\n// Regenerate it with:\n//   " + info.command + "\n";
  for (const std::string& n : notes) t += "// Note: " + n + ".\n";
  // Files of other targets than the profile's: each scope names its profile.
  bool per_scope = false;
  for (const Unit& u : units) per_scope = per_scope || u.profile != &info.profile;
  if (!info.profile.file.empty() && !per_scope)
    t += "\n// The compiler profile.\n" + in_quotes(info.profile.file) + "\n";
  // Files with the same flags one after the other share a scope.
  std::size_t i = 0;
  while (i < units.size()) {
    std::size_t j = i + 1;
    while (j < units.size() && units[j].flags == units[i].flags && units[j].profile == units[i].profile) ++j;
    t += "\n+scope\n";
    if (per_scope) t += in_quotes(units[i].profile->file) + "\n";
    scope_options(t, units[i].flags, *units[i].profile, info, headers);
    for (std::size_t k = i; k < j; ++k) t += in_quotes(units[k].path) + "\n";
    t += "-scope\n";
    i = j;
  }
  return t;
}

}  // namespace profiles
