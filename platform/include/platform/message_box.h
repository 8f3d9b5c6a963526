// Message boxes. A box is modal with an OK button and no owner; on POSIX its
// caption and text go to standard error as "<caption>: <text>" and the call
// returns at once. Boxes can also be recorded: in this process for tests,
// and in a file named by TT_MESSAGE_BOX_LOG for programs run by tests (each
// box appended as "<caption>\t<text with \n written as \\n>\n").
#pragma once

#include <string>
#include <vector>

namespace plat {

struct MessageBoxRecord {
  std::string caption;
  std::string text;
};

// Shows the box and returns when it is closed.
void message_box(const std::string& text, const std::string& caption);

// Starts (or stops) recording the boxes of this process; starting clears
// what was recorded.
void record_message_boxes(bool on);

// The boxes recorded since recording started, oldest first; the record is
// cleared.
std::vector<MessageBoxRecord> take_recorded_message_boxes();

}  // namespace plat
