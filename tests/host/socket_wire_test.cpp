// The door connecting out to a BBS that waits for it: a TCP port or a Unix socket path;
// refused, missing or closed, it is a line without carrier.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "host/fd_wire.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

// A BBS waiting for its door on the loopback; gives the listening socket and its port.
int ListenTcp(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener, 1);
  port = ntohs(address.sin_port);
  return listener;
}

int ListenUnix(const std::string& path) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  return listener;
}

bool PumpUntil(FdWire& wire, const std::function<bool()>& done) {
  for (int turn = 0; turn < 2000; ++turn) {
    wire.Pump();
    if (done()) return true;
    pollfd p[FdWire::kMaxPollFds];
    const size_t count = wire.PollFds(p);
    poll(p, count, 1);
    wire.TakePollResult(p, count);
  }
  return false;
}

// Bytes both ways, then the BBS closes its end: the carrier drops.
void ExpectALineThatTheFarEndEnds(const std::string& written, int listener) {
  std::string reason;
  std::unique_ptr<FdWire> wire = FdWire::Open(written, reason);
  ASSERT_NE(wire, nullptr) << reason;
  const int bbs = accept(listener, nullptr, nullptr);
  ASSERT_GE(bbs, 0);
  ASSERT_EQ(write(bbs, "menu", 4), 4);
  std::string received;
  ASSERT_TRUE(PumpUntil(*wire, [&] {
    received += ReceiveAll(*wire);
    return received.size() >= 4;
  }));
  EXPECT_EQ(received, "menu");
  EXPECT_EQ(TransmitText(*wire, "Q\xff"), 2u);
  wire->Pump();
  char got[8] = {};
  EXPECT_EQ(read(bbs, got, sizeof got), 2);
  EXPECT_EQ(std::string(got, 2), "Q\xff");
  EXPECT_TRUE(wire->Carrier());

  close(bbs);
  EXPECT_TRUE(PumpUntil(*wire, [&] { return !wire->Carrier(); }));
}

TEST(SocketWireTest, ConnectsToATcpPort) {
  int port = 0;
  const int listener = ListenTcp(port);
  ExpectALineThatTheFarEndEnds("tcp:127.0.0.1:" + std::to_string(port), listener);
  ExpectALineThatTheFarEndEnds("tcp:localhost:" + std::to_string(port), listener);
  close(listener);
}

TEST(SocketWireTest, ConnectsToAUnixSocket) {
  ScratchDir dir;
  const std::string path = dir.Path("door.sock").string();
  const int listener = ListenUnix(path);
  ExpectALineThatTheFarEndEnds("unix:" + path, listener);
  close(listener);
}

TEST(SocketWireTest, ARefusalOrAMissingPathSaysWhy) {
  int port = 0;
  close(ListenTcp(port));  // nobody listens there now
  ScratchDir dir;
  const struct {
    std::string Wire;
    const char* Reason;
  } cases[] = {
      {"tcp:127.0.0.1:" + std::to_string(port), "Connection refused"},
      {"unix:" + dir.Path("no.sock").string(), "No such file or directory"},
      {"unix:" + std::string(200, 'x'), "the path is too long for a socket"},
      {"tcp:127.0.0.1", "not HOST:PORT with a port of 1 to 65535"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(FdWire::Open(c.Wire, reason), nullptr) << c.Wire;
    EXPECT_EQ(reason, c.Reason) << c.Wire;
  }
}

}  // namespace
}  // namespace vek
