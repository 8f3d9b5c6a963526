// TCP sockets: a client connection with time-outs, and a listener bound to
// the loopback interface for local servers (tests, demos).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// A socket handle (a descriptor on POSIX, a SOCKET on Windows).
using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle invalid_socket = ~SocketHandle{0};

// Results of socket_receive besides a byte count.
inline constexpr long socket_closed = 0;     // the peer closed its side
inline constexpr long socket_failed = -1;    // error (connection reset, ...)
inline constexpr long socket_timed_out = -2; // nothing arrived in time

// True when every address `host` resolves to is a loopback address
// (127.0.0.0/8 or ::1). False when the name does not resolve.
bool host_is_loopback(const std::string& host);

// Connects to `host`:`port` (name resolved, each address tried in turn)
// within `timeout_ms`. invalid_socket on failure, with the reason in *error.
SocketHandle tcp_connect(const std::string& host, std::uint16_t port, unsigned timeout_ms,
                         std::string* error);

// Sends all `size` bytes; false on error or when the peer accepts nothing
// for `timeout_ms`. Never raises a signal for a closed peer.
bool socket_send_all(SocketHandle s, const void* data, std::size_t size, unsigned timeout_ms);

// Receives up to `size` bytes: the count received (> 0), socket_closed,
// socket_failed or socket_timed_out.
long socket_receive(SocketHandle s, void* data, std::size_t size, unsigned timeout_ms);

// Closes the socket and sets the handle to invalid_socket (nothing when it
// already is).
void socket_close(SocketHandle& s);

// Listens on 127.0.0.1:`port` (0: a free port chosen by the system); the
// port actually bound goes to *bound_port. invalid_socket on failure.
SocketHandle tcp_listen_loopback(std::uint16_t port, std::uint16_t* bound_port,
                                 std::string* error);

// Waits up to `timeout_ms` for a connection on a listener; invalid_socket
// when none came (or on error).
SocketHandle tcp_accept(SocketHandle listener, unsigned timeout_ms);

}  // namespace plat
