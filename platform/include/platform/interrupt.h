// The Ctrl-C / Ctrl-Break flag. The handler only records the event; long
// loops test the flag.
#pragma once

namespace plat {

// Installs the handler (SIGINT and SIGQUIT on POSIX, the console control
// handler on Windows) and clears the flag.
void install_interrupt_handler();

// Restores the default handling (before a child program is started).
void remove_interrupt_handler();

// True once Ctrl-C or Ctrl-Break was pressed since installation or clearing.
bool interrupt_requested();
void clear_interrupt();

// Raises the flag as the handler would (used by tests and by callers that
// forward an interrupt).
void raise_interrupt_flag();

}  // namespace plat
