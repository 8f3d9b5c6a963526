// Tests of the socket service over the loopback interface.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/socket.h"

namespace {

// Port 0 lets the system choose a free port, which comes back in port, so test runs side by side
// do not compete for a fixed one.
struct Listener {
  plat::SocketHandle s = plat::invalid_socket;
  std::uint16_t port = 0;
  Listener() {
    std::string error;
    s = plat::tcp_listen_loopback(0, &port, &error);
  }
  // This also runs after a test has closed s itself, which works because socket_close resets the
  // handle and accepts an invalid one.
  ~Listener() { plat::socket_close(s); }
};

TEST(Socket, LoopbackNamesAreRecognised) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {{"127.0.0.1", true}, {"127.1.2.3", true}, {"::1", true},
               {"localhost", true}, {"192.0.2.1", false}, {"10.0.0.1", false},
               {"no such host.invalid", false}};
  for (const Case& c : cases) EXPECT_EQ(plat::host_is_loopback(c.host), c.loopback) << c.host;
}

TEST(Socket, RoundTripAndOrderlyClose) {
  Listener l;
  ASSERT_NE(l.s, plat::invalid_socket);
  ASSERT_NE(l.port, 0);
  std::string error;
  plat::SocketHandle c = plat::tcp_connect("127.0.0.1", l.port, 2000, &error);
  ASSERT_NE(c, plat::invalid_socket) << error;
  // The connect above can finish before this accept, because the system completes the connection
  // in the listener's queue.
  plat::SocketHandle a = plat::tcp_accept(l.s, 2000);
  ASSERT_NE(a, plat::invalid_socket);

  // A block larger than the socket buffers must arrive whole and in order.
  std::string big(3 << 20, '\0');
  // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern, so byte 0 is 0 but byte 256
  // is 1, and misplaced blocks show up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  // Sending needs its own thread: the block outgrows the buffers, so the send waits until the loop
  // below reads. Closing c afterwards is what ends that loop.
  std::thread sender([&] {
    EXPECT_TRUE(plat::socket_send_all(c, big.data(), big.size(), 5000));
    plat::socket_close(c);
  });
  std::string got;
  char buf[65536];
  for (;;) {
    long n = plat::socket_receive(a, buf, sizeof buf, 5000);
    ASSERT_GE(n, 0) << "receive failed or timed out";
    if (n == plat::socket_closed) break;
    got.append(buf, static_cast<size_t>(n));
  }
  sender.join();
  EXPECT_EQ(got.size(), big.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
  EXPECT_TRUE(got == big);
  plat::socket_close(a);
  EXPECT_EQ(a, plat::invalid_socket);
  plat::socket_close(a);  // closing twice is harmless
}

TEST(Socket, TimeOutsAndRefusals) {
  Listener l;
  ASSERT_NE(l.s, plat::invalid_socket);
  // Nobody connects: accept gives up.
  EXPECT_EQ(plat::tcp_accept(l.s, 50), plat::invalid_socket);

  std::string error;
  plat::SocketHandle c = plat::tcp_connect("localhost", l.port, 2000, &error);
  ASSERT_NE(c, plat::invalid_socket) << error;
  plat::SocketHandle a = plat::tcp_accept(l.s, 2000);
  ASSERT_NE(a, plat::invalid_socket);
  char b = 0;
  // The connection is open but silent, which must be told apart from a closed one.
  EXPECT_EQ(plat::socket_receive(c, &b, 1, 50), plat::socket_timed_out);
  plat::socket_close(a);
  plat::socket_close(c);

  // A port nobody listens on: refused, with a reason.
  std::uint16_t port = l.port;
  plat::socket_close(l.s);
  error.clear();
  EXPECT_EQ(plat::tcp_connect("127.0.0.1", port, 2000, &error), plat::invalid_socket);
  EXPECT_NE(error.find(std::to_string(port)), std::string::npos) << error;
}

TEST(Socket, SendingToAClosedPeerFailsWithoutASignal) {
  Listener l;
  std::string error;
  plat::SocketHandle c = plat::tcp_connect("127.0.0.1", l.port, 2000, &error);
  ASSERT_NE(c, plat::invalid_socket) << error;
  plat::SocketHandle a = plat::tcp_accept(l.s, 2000);
  plat::socket_close(a);
  std::string block(1 << 20, 'x');
  bool ok = true;
  // The first sends can succeed, as the system buffers data before it learns that the peer has
  // gone; hence several tries, ending at the first failure.
  for (int i = 0; i < 20 && ok; ++i) ok = plat::socket_send_all(c, block.data(), block.size(), 2000);
  EXPECT_FALSE(ok);
  plat::socket_close(c);
}

}  // namespace
