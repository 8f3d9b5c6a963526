// Win32 windows and messages: RegisterWindowMessageA, RegisterClassA,
// CreateWindowExA, SendMessageW/PostMessageW, SetWindowLongPtrW and
// CallWindowProcW, SetTimer and the thread's message loop.
//
// The programs' window procedures have the platform layer's signature, not
// the system's, so every class registered here gets one system procedure
// (class_wndproc) that calls the procedure of the window's class, and a
// subclassed window gets another (subclass_wndproc) that calls the
// procedure last installed on it. The programs' procedures see the messages
// window.h names and every message from WM_USER up (registered messages
// among them); the system's own housekeeping during creation, sizing and
// activation gets the default handling directly, so a window behaves as it
// does on the other platform.
#include "platform/window.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "wide.h"

namespace plat {

namespace {

// Window handles have 32 significant bits; the system sign-extends them.
HWND to_hwnd(WindowHandle h) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<std::int32_t>(h)));
}
WindowHandle to_handle(HWND h) {
  return static_cast<WindowHandle>(reinterpret_cast<UINT_PTR>(h));
}

struct Subclass {
  WindowProc proc = nullptr;      // the procedure installed last
  WNDPROC original = nullptr;     // the system procedure it replaced first
};

std::mutex g_mutex;
std::map<ATOM, WindowProc> g_class_procs;
std::map<HWND, Subclass> g_subclasses;
std::set<WNDPROC> g_foreign_procs;  // system procedures handed out by set_window_proc

// Timers with a procedure, per thread as the timers themselves are.
thread_local std::map<std::pair<HWND, UINT_PTR>, TimerProc> t_timer_procs;

bool for_program(UINT m) {
  return m >= WM_USER || m == WM_NULL || m == WM_DESTROY || m == WM_CLOSE || m == WM_COMMAND ||
         m == WM_TIMER || m == WM_PAINT;
}

WindowProc class_proc_of(HWND hwnd) {
  ATOM atom = static_cast<ATOM>(GetClassLongPtrW(hwnd, GCW_ATOM));
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = g_class_procs.find(atom);
  return it == g_class_procs.end() ? nullptr : it->second;
}

// Forgets a window that is going away, with its timers.
void forget_window(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_subclasses.erase(hwnd);
  }
  for (auto it = t_timer_procs.begin(); it != t_timer_procs.end();)
    it = it->first.first == hwnd ? t_timer_procs.erase(it) : std::next(it);
}

LRESULT call_program(WindowProc proc, HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  LRESULT r = proc(to_handle(hwnd), m, w, l);
  if (m == WM_PAINT) ValidateRect(hwnd, nullptr);  // no endless repaint requests
  return r;
}

LRESULT CALLBACK class_wndproc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCDESTROY) forget_window(hwnd);
  if (for_program(m))
    if (WindowProc proc = class_proc_of(hwnd)) return call_program(proc, hwnd, m, w, l);
  return DefWindowProcW(hwnd, m, w, l);
}

LRESULT CALLBACK subclass_wndproc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  Subclass s;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    auto it = g_subclasses.find(hwnd);
    if (it != g_subclasses.end()) s = it->second;
  }
  if (m == WM_NCDESTROY) forget_window(hwnd);
  if (s.proc && for_program(m)) return call_program(s.proc, hwnd, m, w, l);
  if (s.original) return CallWindowProcW(s.original, hwnd, m, w, l);
  return DefWindowProcW(hwnd, m, w, l);
}

// The system calls this for a WM_TIMER of a timer with a procedure when a
// loop of its own (a message box's) dispatches it.
VOID CALLBACK timer_trampoline(HWND hwnd, UINT m, UINT_PTR id, DWORD time) {
  auto it = t_timer_procs.find({hwnd, id});
  if (it != t_timer_procs.end() && it->second) it->second(to_handle(hwnd), m, id, time);
}

Message from_msg(const MSG& m) {
  Message out;
  out.hwnd = to_handle(m.hwnd);
  out.message = m.message;
  out.wparam = m.wParam;
  out.lparam = m.lParam;
  out.time = m.time;
  // A timer with a procedure carries that procedure, as callers expect (the
  // system puts a handle of its own for the trampoline there).
  if (m.message == WM_TIMER && m.lParam != 0) {
    auto it = t_timer_procs.find({m.hwnd, m.wParam});
    if (it != t_timer_procs.end()) out.lparam = reinterpret_cast<LParam>(it->second);
  }
  return out;
}

MSG to_msg(const Message& msg) {
  MSG m{};
  m.hwnd = to_hwnd(msg.hwnd);
  m.message = msg.message;
  m.wParam = msg.wparam;
  m.lParam = msg.lparam;
  m.time = msg.time;
  return m;
}

bool owned_by_this_thread(HWND hwnd) {
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

}  // namespace

std::uint32_t register_window_message(const std::string& name) {
  return RegisterWindowMessageA(name.c_str());
}

bool register_window_class(const std::string& class_name, WindowProc proc) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A Unicode class, so that SetWindowLongPtrW hands back the procedure
  // itself rather than a handle for a conversion.
  // Names are in the ANSI code page, as the A calls take them.
  std::wstring name = win32::widen(class_name, CP_ACP);
  WNDCLASSW wc{};
  wc.lpfnWndProc = class_wndproc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name.c_str();
  ATOM atom = RegisterClassW(&wc);
  if (!atom) return false;
  std::lock_guard<std::mutex> lk(g_mutex);
  g_class_procs[atom] = proc;
  return true;
}

WindowHandle create_window(const std::string& class_name, const std::string& title) {
  HWND h = CreateWindowExW(0, win32::widen(class_name, CP_ACP).c_str(), win32::widen(title, CP_ACP).c_str(),
                           WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return to_handle(h);
}

bool destroy_window(WindowHandle hwnd) { return DestroyWindow(to_hwnd(hwnd)) != 0; }

bool is_window(WindowHandle hwnd) { return hwnd != 0 && IsWindow(to_hwnd(hwnd)) != 0; }

bool show_window(WindowHandle hwnd, bool visible) {
  return ShowWindow(to_hwnd(hwnd), visible ? SW_SHOW : SW_HIDE) != 0;
}

WindowProc set_window_proc(WindowHandle hwnd, WindowProc proc) {
  HWND h = to_hwnd(hwnd);
  DWORD pid = 0;
  if (!proc || !IsWindow(h) || (GetWindowThreadProcessId(h, &pid), pid) != GetCurrentProcessId()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WindowProc class_proc = class_proc_of(h);
  std::lock_guard<std::mutex> lk(g_mutex);
  WNDPROC as_system = reinterpret_cast<WNDPROC>(reinterpret_cast<INT_PTR>(proc));
  if (g_foreign_procs.count(as_system)) {
    // A procedure of the system's handed out before goes back in place.
    auto it = g_subclasses.find(h);
    WindowProc previous = it == g_subclasses.end() ? nullptr : it->second.proc;
    if (!SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(as_system))) return nullptr;
    g_subclasses.erase(h);
    return previous;
  }
  WNDPROC old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclass_wndproc)));
  if (!old) return nullptr;
  Subclass& s = g_subclasses[h];
  WindowProc previous;
  if (old == &subclass_wndproc) {
    previous = s.proc;  // subclassed before: the procedure installed then
  } else {
    s.original = old;
    if (old == &class_wndproc) {
      previous = class_proc;
    } else {
      // A procedure of the system's: call_window_proc passes it on to
      // CallWindowProcW.
      g_foreign_procs.insert(old);
      previous = reinterpret_cast<WindowProc>(reinterpret_cast<INT_PTR>(old));
    }
  }
  s.proc = proc;
  return previous;
}

LResult call_window_proc(WindowProc proc, WindowHandle hwnd, std::uint32_t message, WParam wparam,
                         LParam lparam) {
  if (!proc) return 0;
  WNDPROC as_system = reinterpret_cast<WNDPROC>(reinterpret_cast<INT_PTR>(proc));
  bool foreign;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    foreign = g_foreign_procs.count(as_system) != 0;
  }
  if (foreign) return CallWindowProcW(as_system, to_hwnd(hwnd), message, wparam, lparam);
  return proc(hwnd, message, wparam, lparam);
}

LResult def_window_proc(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam) {
  return DefWindowProcW(to_hwnd(hwnd), message, wparam, lparam);
}

LResult send_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam) {
  if (hwnd == 0) return 0;  // never a broadcast
  return SendMessageW(to_hwnd(hwnd), message, wparam, lparam);
}

bool send_message_timeout(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam,
                          unsigned timeout_ms, LResult* result) {
  *result = 0;
  if (hwnd == 0) return false;
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(to_hwnd(hwnd), message, wparam, lparam, SMTO_NORMAL, timeout_ms, &r))
    return false;
  *result = static_cast<LResult>(r);
  return true;
}

bool post_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam) {
  if (hwnd == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return PostMessageW(to_hwnd(hwnd), message, wparam, lparam) != 0;
}

bool get_message(Message& msg) {
  MSG m{};
  BOOL r = GetMessageW(&m, nullptr, 0, 0);
  if (r == -1) {
    msg = Message{};
    msg.message = WM_QUIT;
    return false;
  }
  msg = from_msg(m);
  return r != 0;
}

bool peek_message(Message& msg) {
  MSG m{};
  if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  msg = from_msg(m);
  return true;
}

void translate_message(const Message& msg) {
  MSG m = to_msg(msg);
  TranslateMessage(&m);
}

LResult dispatch_message(const Message& msg) {
  if (msg.message == WM_TIMER && msg.lparam != 0) {
    auto proc = reinterpret_cast<TimerProc>(msg.lparam);
    proc(msg.hwnd, WM_TIMER, static_cast<std::uintptr_t>(msg.wparam), GetTickCount());
    return 0;
  }
  MSG m = to_msg(msg);
  return DispatchMessageW(&m);
}

void post_quit_message(int exit_code) { PostQuitMessage(exit_code); }

std::uintptr_t set_timer(WindowHandle hwnd, std::uintptr_t id, std::uint32_t period_ms,
                         TimerProc proc) {
  HWND h = to_hwnd(hwnd);
  if (hwnd != 0 && (!owned_by_this_thread(h) || id == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (period_ms == 0) period_ms = 1;
  UINT_PTR r = SetTimer(h, id, period_ms, proc ? &timer_trampoline : nullptr);
  if (r == 0) return 0;
  UINT_PTR timer_id = hwnd != 0 ? id : r;
  if (proc)
    t_timer_procs[{h, timer_id}] = proc;
  else
    t_timer_procs.erase({h, timer_id});
  return timer_id;
}

bool kill_timer(WindowHandle hwnd, std::uintptr_t id) {
  HWND h = to_hwnd(hwnd);
  t_timer_procs.erase({h, id});
  return KillTimer(h, id) != 0;
}

}  // namespace plat
