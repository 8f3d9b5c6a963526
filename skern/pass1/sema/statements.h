// The state the statement part of skern1's parser keeps while it reads a
// function body: the control stack of open loops and switches, the
// indentation stack of open control statements, where the flow stands, and
// the return modes noted for functions across the run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skern1 {

enum class Kw : std::uint8_t;
struct FileEntry;

// One open loop or switch of the body being read.
struct ControlEntry {
  Kw keyword;                      // Do, For, While, Switch
  bool constant_true = false;      // the loop's condition is always true
  bool left_by_break = false;
  bool has_case = false;
  bool has_default = false;
  std::int32_t expr_type = 0;      // switch: the type of its expression
  std::int32_t enum_type = 0;      // switch: the enumeration whose constants it checks
  std::size_t first_case = 0;      // switch: its first entry in the case list
};

// One `case` of an enumeration switch: the values from low to high.
struct CaseRange {
  std::int64_t low, high;
};

// One open control statement for the indentation checks: where the line it
// begins on is indented, and whether that line is checked at all.
struct IndentEntry {
  int column = 0;
  long line = 0;
  const FileEntry* file = nullptr;
  bool checked = false;            // false: the statement did not begin its line
};

// How a function gives control back to its caller.
enum class ReturnMode : std::uint8_t { None, Value, NoValue };

// The return mode noted on the cross-module symbol of a function, for calls
// of it where it has not been declared.
struct ReturnNote {
  ReturnMode mode = ReturnMode::None;
  std::uint8_t strength = 0;       // kNoteByBody or kNoteByCall
  int file = 0;                    // where it was noted
  long line = 0;
};
constexpr std::uint8_t kNoteByBody = 8;
constexpr std::uint8_t kNoteByCall = 2;

// Where the flow of the body being read stands.
struct FlowState {
  bool unreachable = false;        // the last statement cannot complete
  bool reported = false;           // 527 given (or not wanted) for the current stretch
  bool after_noreturn_call = false;// ... because it called a function that does not return
  bool after_label = false;        // the last statement was a label, or a switch body begins
  bool falls_through = false;      // a fall-through mark since the last statement began
  std::size_t control_base = 0;    // the body's first entries of the control stack
  std::size_t indent_base = 0;     // and of the indentation stack
  IndentEntry ended{};             // the control statement that has just ended
  bool ended_pending = false;      // ... and no statement has begun since
  long statement_line = 0;         // the line the last statement began on
  const FileEntry* statement_file = nullptr;
  bool first_on_line = false;      // the current statement is the first begun on its line
};

}  // namespace skern1
