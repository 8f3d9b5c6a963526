// Interface-first placeholder; the implementation follows.
#include "skern/diagnostics.h"

#include <cstdlib>

namespace skern {
namespace {
const MsgInfo kCatalogue[] = {
#define SKERN_MSG(id, form, outcome, prefix, text) \
  {Msg::id, #id, MsgForm::form, MsgOutcome::outcome, prefix != 0, text},
#include "skern/messages.def"
#undef SKERN_MSG
};
bool g_error = false;
std::string g_file;
unsigned g_line = 0;
bool g_second = false;
}  // namespace
const MsgInfo& msg_info(Msg id) { return kCatalogue[static_cast<int>(id)]; }
std::string format_text(std::string_view fmt, std::initializer_list<MsgArg>) { return std::string(fmt); }
std::string format_message(Msg id, std::initializer_list<MsgArg>) { return msg_info(id).text; }
void issue(Msg, std::initializer_list<MsgArg>) { g_error = true; }
void issue_open_failure(std::string_view, std::string_view, std::string_view) { g_error = true; }
void issue_located(std::string_view) { g_error = true; }
void issue_system_error(std::string_view) {}
bool error_flag() { return g_error; }
void set_error_flag() { g_error = true; }
void clear_error_flag() { g_error = false; }
void set_location(std::string_view file, unsigned line) { g_file = file; g_line = line; }
void set_location_line(unsigned line) { g_line = line; }
void set_current_text(std::string_view) {}
void clear_location() { g_file.clear(); g_line = 0; }
const std::string& location_file() { return g_file; }
unsigned location_line() { return g_line; }
void set_second_pass(bool on) { g_second = on; }
bool second_pass() { return g_second; }
void set_message_streams(std::FILE*, std::FILE*) {}
std::FILE* message_out() { return stdout; }
std::FILE* message_err() { return stderr; }
void set_abnormal_end_hook(CleanupHook) {}
void abnormal_end() { std::exit(1); }
void install_interrupt() {}
void restore_interrupt() {}
bool interrupted() { return false; }
void clear_interrupted() {}
}  // namespace skern
