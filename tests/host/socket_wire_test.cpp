// The door connecting out to a BBS that waits for it: a TCP port or a Unix socket path;
// refused, missing or closed, it is a line without carrier.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/fd_wire.h"
#include "tests/support/fd_wire_pump.h"
#include "tests/support/loopback_port.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

int ListenUnix(const std::string& path) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  return listener;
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
  const int listener = ListenOnLoopback(port);  // a BBS waiting for its door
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
  const int port = FreeLoopbackPort();
  ScratchDir dir;
  const struct {
    std::string Wire;
    const char* Reason;
  } cases[] = {
      {"tcp:127.0.0.1:" + std::to_string(port), "Connection refused"},
      {"unix:" + dir.Path("no.sock").string(), "No such file or directory"},
      {"unix:" + std::string(200, 'x'), "the path is too long for a socket"},
      // No room left for the NUL that ends it.
      {"unix:" + std::string(sizeof sockaddr_un{}.sun_path, 'x'),
       "the path is too long for a socket"},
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
