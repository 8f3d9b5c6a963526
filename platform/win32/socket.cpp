// Win32 sockets (Winsock 2): non-blocking sockets with select() for every
// time-out. Winsock raises no signal for a closed peer, so a send to one is
// simply an error result.
#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "platform/error.h"

namespace plat {

namespace {

// Winsock is started once, on first use, and stays up for the process.
bool winsock_ready() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

SOCKET sock_of(SocketHandle s) { return static_cast<SOCKET>(s); }

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string wsa_text(int code) { return error_text(code); }

bool set_nonblocking(SOCKET s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

// Waits until `s` is readable (or writable); 1 ready, 0 time-out, -1 error.
// A failed connect shows in the exception set.
int wait_ready(SOCKET s, bool for_write, unsigned timeout_ms) {
  fd_set set, failed;
  FD_ZERO(&set);
  FD_ZERO(&failed);
  FD_SET(s, &set);
  FD_SET(s, &failed);
  timeval tv;
  tv.tv_sec = static_cast<long>(timeout_ms / 1000);
  tv.tv_usec = static_cast<long>((timeout_ms % 1000) * 1000);
  int rc = select(0, for_write ? nullptr : &set, for_write ? &set : nullptr, &failed, &tv);
  if (rc == SOCKET_ERROR) return -1;
  if (rc == 0) return 0;
  return FD_ISSET(s, &set) || FD_ISSET(s, &failed) ? 1 : 0;
}

bool address_is_loopback(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    const unsigned char* b = in6->sin6_addr.s6_addr;
    bool zero10 = true;
    for (int i = 0; i < 10; ++i) zero10 = zero10 && b[i] == 0;
    bool loopback = zero10 && b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 &&
                    b[14] == 0 && b[15] == 1;
    bool v4_mapped = zero10 && b[10] == 0xFF && b[11] == 0xFF;
    return loopback || (v4_mapped && b[12] == 127);
  }
  return false;
}

addrinfo* resolve(const std::string& host, std::uint16_t port, std::string* error) {
  if (!winsock_ready()) {
    set_error(error, "cannot start Winsock");
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    set_error(error, "cannot resolve " + host + ": " + wsa_text(rc));
    return nullptr;
  }
  return list;
}

}  // namespace

bool host_is_loopback(const std::string& host) {
  addrinfo* list = resolve(host, 80, nullptr);
  if (!list) return false;
  bool all = true;
  for (addrinfo* a = list; a; a = a->ai_next)
    if (!address_is_loopback(a->ai_addr)) all = false;
  freeaddrinfo(list);
  return all;
}

SocketHandle tcp_connect(const std::string& host, std::uint16_t port, unsigned timeout_ms,
                         std::string* error) {
  addrinfo* list = resolve(host, port, error);
  if (!list) return invalid_socket;
  std::string last = "no address for " + host;
  for (addrinfo* a = list; a; a = a->ai_next) {
    SOCKET s = WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0,
                          WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
      last = wsa_text(WSAGetLastError());
      continue;
    }
    set_nonblocking(s);
    int rc = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
    int code = rc == 0 ? 0 : WSAGetLastError();
    if (rc != 0 && code == WSAEWOULDBLOCK) {
      int ready = wait_ready(s, true, timeout_ms);
      if (ready == 1) {
        int so_error = 0;
        int len = sizeof so_error;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &len);
        code = so_error;
      } else {
        code = ready == 0 ? WSAETIMEDOUT : WSAGetLastError();
      }
    }
    if (code == 0) {
      freeaddrinfo(list);
      return static_cast<SocketHandle>(s);
    }
    last = wsa_text(code);
    closesocket(s);
  }
  freeaddrinfo(list);
  set_error(error, "cannot connect to " + host + ":" + std::to_string(port) + ": " + last);
  return invalid_socket;
}

bool socket_send_all(SocketHandle s, const void* data, std::size_t size, unsigned timeout_ms) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (wait_ready(sock_of(s), true, timeout_ms) != 1) return false;
    int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    int n = send(sock_of(s), p, chunk, 0);
    if (n == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

long socket_receive(SocketHandle s, void* data, std::size_t size, unsigned timeout_ms) {
  for (;;) {
    int ready = wait_ready(sock_of(s), false, timeout_ms);
    if (ready == 0) return socket_timed_out;
    if (ready < 0) return socket_failed;
    int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    int n = recv(sock_of(s), static_cast<char*>(data), chunk, 0);
    if (n == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
      return socket_failed;
    }
    return static_cast<long>(n);
  }
}

void socket_close(SocketHandle& s) {
  if (s == invalid_socket) return;
  closesocket(sock_of(s));
  s = invalid_socket;
}

SocketHandle tcp_listen_loopback(std::uint16_t port, std::uint16_t* bound_port,
                                 std::string* error) {
  if (!winsock_ready()) {
    set_error(error, "cannot start Winsock");
    return invalid_socket;
  }
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    set_error(error, wsa_text(WSAGetLastError()));
    return invalid_socket;
  }
  // No other socket may take the port over while we listen on it.
  BOOL one = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == SOCKET_ERROR ||
      listen(s, 16) == SOCKET_ERROR) {
    set_error(error, wsa_text(WSAGetLastError()));
    closesocket(s);
    return invalid_socket;
  }
  int len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  if (bound_port) *bound_port = ntohs(addr.sin_port);
  return static_cast<SocketHandle>(s);
}

SocketHandle tcp_accept(SocketHandle listener, unsigned timeout_ms) {
  if (wait_ready(sock_of(listener), false, timeout_ms) != 1) return invalid_socket;
  SOCKET s = accept(sock_of(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return invalid_socket;
  set_nonblocking(s);
  return static_cast<SocketHandle>(s);
}

}  // namespace plat
