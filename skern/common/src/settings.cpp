// Interface-first placeholder; the implementation follows.
#include "skern/settings.h"

namespace skern {
SettingsSearch default_settings_search(std::string_view) { return {}; }
std::string settings_file_name(std::string_view name) { return std::string(name); }
std::string find_settings_file(std::string_view, const SettingsSearch&) { return ""; }
bool read_settings(std::string_view, const SettingsSearch&, Settings&) { return true; }
bool parse_settings(std::string_view, std::string_view, Settings&) { return true; }
void report_settings_use(const Settings&) {}
const PrinterBlock* find_printer(const Settings&, std::string_view) { return nullptr; }
const EnvironBlock* find_environ(const Settings&, std::string_view) { return nullptr; }
void fill_tree_chars(std::array<std::string, kTreeCharCount>&, bool) {}
bool is_known_compiler(std::string_view) { return false; }
bool apply_xref_restrict_letters(std::string_view, std::uint8_t&) { return true; }
}  // namespace skern
