// Windows and window messages, reachable from other processes of either
// bitness: registered messages, windows with 32-bit handles, synchronous
// and posted messages, subclassing, thread timers and the message loop.
//
// A window belongs to the thread that created it; its window procedure runs
// on that thread, inside get_message / peek_message for messages sent to it
// and inside dispatch_message for posted ones. On POSIX a window is an
// endpoint in the per-user namespace (object_namespace.h) that lives as long
// as the window or its process.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// A window handle (HWND): 32 significant bits in every process; 0 is none.
using WindowHandle = std::uint32_t;
using WParam = std::uintptr_t;   // WPARAM
using LParam = std::intptr_t;    // LPARAM
using LResult = std::intptr_t;   // LRESULT

using WindowProc = LResult (*)(WindowHandle hwnd, std::uint32_t message, WParam wparam,
                               LParam lparam);
using TimerProc = void (*)(WindowHandle hwnd, std::uint32_t message, std::uintptr_t id,
                           std::uint32_t time);

// Message numbers the programs use (the Windows values).
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_USER = 0x0400;

struct Message {
  WindowHandle hwnd = 0;  // 0 for thread messages (timers, quit)
  std::uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  std::uint32_t time = 0;  // tick count when it was queued
};

// RegisterWindowMessageA: the same name (compared without regard to ASCII
// case) gives the same number, 0xC000 to 0xFFFF, in every process of the
// user. 0 on failure.
std::uint32_t register_window_message(const std::string& name);

// RegisterClassA: a class name and its window procedure. False when the
// class is already registered in this process or the procedure is null.
bool register_window_class(const std::string& class_name, WindowProc proc);

// CreateWindowA for a registered class; the window starts hidden on POSIX.
// 0 on failure.
WindowHandle create_window(const std::string& class_name, const std::string& title);

// DestroyWindow: sends WM_DESTROY to the window procedure, then removes the
// window. Only the owning thread may destroy a window.
bool destroy_window(WindowHandle hwnd);

// IsWindow: true while the window exists, in any process; false once it was
// destroyed or its process is gone.
bool is_window(WindowHandle hwnd);

// ShowWindow; no visible effect on POSIX. Returns the previous visibility.
bool show_window(WindowHandle hwnd, bool visible);

// SetWindowLongPtr(GWL_WNDPROC): installs `proc` on a window of this process
// and returns the previous procedure (nullptr on failure).
WindowProc set_window_proc(WindowHandle hwnd, WindowProc proc);

// CallWindowProc: calls a (previous) window procedure.
LResult call_window_proc(WindowProc proc, WindowHandle hwnd, std::uint32_t message, WParam wparam,
                         LParam lparam);

// DefWindowProc: the default handling (WM_CLOSE destroys the window; every
// other message answers 0).
LResult def_window_proc(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam);

// SendMessage: runs the window procedure on the window's thread and returns
// its result; waits until then. 0 when the window does not exist or its
// process ended before answering. A window of the calling thread is called
// directly. While waiting, the caller does not handle messages sent to its
// own windows, so two threads must not send to each other at once.
LResult send_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam);

// SendMessageTimeout: send_message that waits at most `timeout_ms` for the
// answer. False when the window does not exist, its process ended, or the
// time ran out (the answer, should it come later, is dropped); true with
// the procedure's result in *result.
bool send_message_timeout(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam,
                          unsigned timeout_ms, LResult* result);

// PostMessage: queues the message for the window's thread and returns at
// once; false when the window does not exist or its queue is full.
bool post_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam);

// GetMessage: waits for the next posted message, timer or quit of the
// calling thread, handling sent messages meanwhile. False (with WM_QUIT and
// the exit code in wparam) once post_quit_message was called.
bool get_message(Message& msg);

// PeekMessage with PM_REMOVE: like get_message without waiting; false when
// nothing is queued (sent messages are handled meanwhile). A quit is
// returned as a message with WM_QUIT.
bool peek_message(Message& msg);

// TranslateMessage (nothing to translate on POSIX) and DispatchMessage:
// calls the window procedure of msg.hwnd, or the timer procedure of a
// WM_TIMER thread message (its lparam). Returns the procedure's result.
void translate_message(const Message& msg);
LResult dispatch_message(const Message& msg);

// PostQuitMessage: the next get_message of this thread answers false with
// this exit code.
void post_quit_message(int exit_code);

// SetTimer: every `period_ms` a WM_TIMER for `hwnd` (a window of this
// thread), or with hwnd 0 a thread timer whose WM_TIMER carries `proc` in
// lparam. With hwnd 0 the identifier is chosen by the system and returned;
// otherwise `id` is returned. 0 on failure.
std::uintptr_t set_timer(WindowHandle hwnd, std::uintptr_t id, std::uint32_t period_ms,
                         TimerProc proc);

// KillTimer: false when there is no such timer.
bool kill_timer(WindowHandle hwnd, std::uintptr_t id);

}  // namespace plat
