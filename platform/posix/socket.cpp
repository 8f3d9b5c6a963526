// POSIX sockets: non-blocking connect with poll() for the time-out, poll()
// before every send and receive, MSG_NOSIGNAL so a closed peer is an error
// result rather than SIGPIPE.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

int fd_of(SocketHandle s) { return static_cast<int>(s); }

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Waits until `fd` is ready for `events`; 1 ready, 0 time-out, -1 error.
int wait_ready(int fd, short events, unsigned timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int rc = poll(&p, 1, static_cast<int>(timeout_ms));
    if (rc < 0 && errno == EINTR) continue;
    return rc < 0 ? -1 : (rc == 0 ? 0 : 1);
  }
}

bool address_is_loopback(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

addrinfo* resolve(const std::string& host, std::uint16_t port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    set_error(error, "cannot resolve " + host + ": " + gai_strerror(rc));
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
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = std::strerror(errno);
      continue;
    }
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc < 0 && errno == EINPROGRESS) {
      int ready = wait_ready(fd, POLLOUT, timeout_ms);
      if (ready == 1) {
        int so_error = 0;
        socklen_t len = sizeof so_error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len);
        rc = so_error == 0 ? 0 : -1;
        errno = so_error;
      } else {
        rc = -1;
        errno = ready == 0 ? ETIMEDOUT : errno;
      }
    }
    if (rc == 0) {
      freeaddrinfo(list);
      return static_cast<SocketHandle>(fd);
    }
    last = std::strerror(errno);
    close(fd);
  }
  freeaddrinfo(list);
  set_error(error, "cannot connect to " + host + ":" + std::to_string(port) + ": " + last);
  return invalid_socket;
}

bool socket_send_all(SocketHandle s, const void* data, std::size_t size, unsigned timeout_ms) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (wait_ready(fd_of(s), POLLOUT, timeout_ms) != 1) return false;
    ssize_t n = send(fd_of(s), p, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

long socket_receive(SocketHandle s, void* data, std::size_t size, unsigned timeout_ms) {
  for (;;) {
    int ready = wait_ready(fd_of(s), POLLIN, timeout_ms);
    if (ready == 0) return socket_timed_out;
    if (ready < 0) return socket_failed;
    ssize_t n = recv(fd_of(s), data, size, 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return socket_failed;
    }
    return static_cast<long>(n);
  }
}

void socket_close(SocketHandle& s) {
  if (s == invalid_socket) return;
  close(fd_of(s));
  s = invalid_socket;
}

SocketHandle tcp_listen_loopback(std::uint16_t port, std::uint16_t* bound_port,
                                 std::string* error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    set_error(error, std::strerror(errno));
    return invalid_socket;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || listen(fd, 16) < 0) {
    set_error(error, std::strerror(errno));
    close(fd);
    return invalid_socket;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (bound_port) *bound_port = ntohs(addr.sin_port);
  return static_cast<SocketHandle>(fd);
}

SocketHandle tcp_accept(SocketHandle listener, unsigned timeout_ms) {
  if (wait_ready(fd_of(listener), POLLIN, timeout_ms) != 1) return invalid_socket;
  int fd = accept4(fd_of(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return invalid_socket;
  return static_cast<SocketHandle>(fd);
}

}  // namespace plat
