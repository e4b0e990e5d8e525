#include "host/fd_wire.h"
#include "tests/support/fd_wire_pump.h"
#include "tests/support/loopback_port.h"
#include "tests/support/wire_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vek {
namespace {

// The bytes of a long transfer: not periodic at any buffer size, so a lost or repeated
// block shows.
uint8_t PatternByte(size_t i) {
  return static_cast<uint8_t>((i * 7 + i / 251) % 256);
}

// Reads what the far end has been sent, waiting up to timeout_ms for more.
std::string ReadFar(int fd, size_t at_least, int timeout_ms = 2000) {
  std::string got;
  for (int waited = 0; got.size() < at_least && waited < timeout_ms; ++waited) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 1);
  }
  return got;
}

// A wire and the far end of its line.
struct Line {
  std::unique_ptr<FdWire> Wire;
  int Far = -1;   // the caller's side
  int Near = -1;  // the descriptor the wire was given, when it was given one
  std::string NearPath;
};

enum class Kind { kSocket, kPtyByDescriptor, kPtyByPath };

struct KindCase {
  const char* Name;
  Kind Line;

  friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.Name; }
};

const KindCase kKinds[] = {
    {"SocketByDescriptor", Kind::kSocket},
    {"PtyByDescriptor", Kind::kPtyByDescriptor},
    {"PtyByPath", Kind::kPtyByPath},
};

class FdWireTest : public testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override {
    int near = -1;
    int far = -1;
    if (GetParam().Line == Kind::kSocket) {
      int pair[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
      near = pair[0];
      far = pair[1];
    } else {
      char name[256] = {};
      ASSERT_EQ(openpty(&far, &near, name, nullptr, nullptr), 0);
      line_.NearPath = name;
    }
    line_.Far = far;
    line_.Near = near;
    fcntl(far, F_SETFL, fcntl(far, F_GETFL) | O_NONBLOCK);
    std::string reason;
    const std::string wire = GetParam().Line == Kind::kPtyByPath ? "tty:" + line_.NearPath
                                                                 : "fd:" + std::to_string(near);
    line_.Wire = FdWire::Open(wire, reason);
    ASSERT_NE(line_.Wire, nullptr) << reason;
  }

  void TearDown() override {
    line_.Wire.reset();
    if (line_.Far >= 0) close(line_.Far);
    if (line_.Near >= 0) close(line_.Near);
  }

  FdWire& Wire() { return *line_.Wire; }
  int Far() const { return line_.Far; }

  // Sends the pattern until the wire refuses, the far end reading nothing; gives how much
  // the wire took.
  size_t FillUntilRefused() {
    size_t taken = 0;
    for (int turn = 0; turn < 10000; ++turn) {
      uint8_t chunk[4096];
      for (size_t i = 0; i < sizeof chunk; ++i) chunk[i] = PatternByte(taken + i);
      const size_t took = Wire().Transmit(chunk, sizeof chunk);
      taken += took;
      Wire().Pump();
      if (took < sizeof chunk && Wire().TransmitRoom() == 0) break;
    }
    return taken;
  }

  Line line_;
};

// Raw bytes both ways: no echo, no CR/LF translation, NUL and high bytes intact.
TEST_P(FdWireTest, CarriesBytesBothWaysUnchanged) {
  const std::string from_caller("hello\0\xff\r\n\x03\x1a", 11);
  ASSERT_EQ(write(Far(), from_caller.data(), from_caller.size()), 11);
  std::string received;
  ASSERT_TRUE(PumpUntil(Wire(), [&] {
    received += ReceiveAll(Wire());
    return received.size() >= from_caller.size();
  }));
  EXPECT_EQ(received, from_caller);

  const std::string to_caller("\n\x1b[1;33m\xc9\xcd\xbb\r\n", 13);
  EXPECT_EQ(TransmitText(Wire(), to_caller), to_caller.size());
  EXPECT_FALSE(Wire().TransmitEmpty());
  Wire().Pump();
  EXPECT_TRUE(Wire().TransmitEmpty());
  // Nothing the caller typed comes back as an echo: only what the door sent.
  EXPECT_EQ(ReadFar(Far(), to_caller.size()), to_caller);
  EXPECT_TRUE(Wire().Carrier());
  EXPECT_TRUE(Wire().ClearToSend());
}

// A far end that takes nothing: the wire fills, refuses, and says it is still sending; once
// the far end reads, everything arrives in order and the wire is empty again.
TEST_P(FdWireTest, BackpressureHoldsBytesUntilTheFarEndTakesThem) {
  const size_t taken = FillUntilRefused();
  EXPECT_EQ(Wire().TransmitRoom(), 0u);
  uint8_t more = 0;
  EXPECT_EQ(Wire().Transmit(&more, 1), 0u);
  EXPECT_TRUE(Wire().TakeTransmitRefused());
  EXPECT_FALSE(Wire().TakeTransmitRefused());
  EXPECT_FALSE(Wire().TransmitEmpty());
  EXPECT_TRUE(Wire().Carrier());

  std::string delivered;
  ASSERT_TRUE(PumpUntil(Wire(), [&] {
    delivered += ReadFar(Far(), 1, 1);
    return delivered.size() >= taken;
  }));
  ASSERT_EQ(delivered.size(), taken);
  for (size_t i = 0; i < taken; ++i)
    ASSERT_EQ(static_cast<uint8_t>(delivered[i]), PatternByte(i)) << "at " << i;
  EXPECT_TRUE(Wire().TransmitEmpty());
}

// A caller who floods the line while the door reads nothing: the wire stops reading at its
// buffer's size, the sender is held back, and not a byte is lost.
TEST_P(FdWireTest, AFloodStaysWithinTheBufferAndLosesNothing) {
  constexpr size_t kFlood = 1 << 20;
  size_t sent = 0;
  auto send_more = [&] {
    while (sent < kFlood) {
      uint8_t chunk[8192];
      const size_t part = std::min(sizeof chunk, kFlood - sent);
      for (size_t i = 0; i < part; ++i) chunk[i] = PatternByte(sent + i);
      const ssize_t n = write(Far(), chunk, part);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  };
  for (int turn = 0; turn < 50; ++turn) {
    send_more();
    Wire().Pump();
  }
  EXPECT_LT(sent, kFlood) << "the sender was never held back";
  std::vector<uint8_t> buffer(kFlood);
  size_t received = Wire().Receive(buffer.data(), buffer.size());
  EXPECT_EQ(received, FdWire::kReceiveBufferSize);
  for (size_t i = 0; i < received; ++i) ASSERT_EQ(buffer[i], PatternByte(i)) << "at " << i;

  ASSERT_TRUE(PumpUntil(
      Wire(),
      [&] {
        send_more();
        const size_t n = Wire().Receive(buffer.data() + received, buffer.size() - received);
        for (size_t i = received; i < received + n; ++i)
          if (buffer[i] != PatternByte(i)) return true;
        received += n;
        return received == kFlood;
      },
      20000));
  ASSERT_EQ(received, kFlood);
}

TEST_P(FdWireTest, PurgesDropWhatIsBufferedEachWay) {
  ASSERT_EQ(write(Far(), "old", 3), 3);
  PumpUntil(
      Wire(), [] { return false; }, 20);
  Wire().PurgeReceive();
  ASSERT_EQ(write(Far(), "new", 3), 3);
  std::string received;
  ASSERT_TRUE(PumpUntil(Wire(), [&] {
    received += ReceiveAll(Wire());
    return received.size() >= 3;
  }));
  EXPECT_EQ(received, "new");

  const size_t taken = FillUntilRefused();
  const size_t dropped = FdWire::kTransmitBufferSize - Wire().TransmitRoom();
  ASSERT_GT(dropped, 0u);
  Wire().PurgeTransmit();
  EXPECT_TRUE(Wire().TransmitEmpty());
  EXPECT_EQ(TransmitText(Wire(), "end"), 3u);
  std::string delivered;
  ASSERT_TRUE(PumpUntil(Wire(), [&] {
    delivered += ReadFar(Far(), 1, 1);
    return delivered.ends_with("end");
  }));
  EXPECT_LE(delivered.size(), taken - dropped + 3);
}

INSTANTIATE_TEST_SUITE_P(Wires, FdWireTest, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) {
                           return std::string(info.param.Name);
                         });

// A line whose far end goes away, each way it can.
struct HangUpCase {
  const char* Name;
  // Makes the near descriptor (given to the wire) and the far one.
  void (*Connect)(int& near, int& far);
  // What the far end does to go away; it may change far.
  void (*GoAway)(int& far, FdWire& wire);
  // A pty's close throws away what the far end wrote just before it.
  bool KeepsTheLastKey = true;

  friend void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.Name; }
};

void SocketPair(int& near, int& far) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  near = pair[0];
  far = pair[1];
}

void PtyPair(int& near, int& far) {
  ASSERT_EQ(openpty(&far, &near, nullptr, nullptr, nullptr), 0);
}

// A TCP connection on the loopback, so that the far end can reset it.
void TcpPair(int& near, int& far) {
  int port = 0;
  const int listener = ListenOnLoopback(port);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  far = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(far, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  near = accept(listener, nullptr, nullptr);
  close(listener);
  ASSERT_GE(near, 0);
}

void CloseFar(int& far, FdWire&) {
  close(far);
  far = -1;
}

void ResetFar(int& far, FdWire&) {
  linger abort{1, 0};
  setsockopt(far, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(far);
  far = -1;
}

// The far end stops reading: the next bytes sent meet EPIPE.
void StopReading(int& far, FdWire& wire) {
  shutdown(far, SHUT_RD);
  TransmitText(wire, "anyone there?");
}

// End of file without POLLHUP: the caller's side shut its sending half only.
void HalfClose(int& far, FdWire&) {
  shutdown(far, SHUT_WR);
}

// The caller hangs up while the door's output waits: the write fails first.
void CloseWithOutputQueued(int& far, FdWire& wire) {
  TransmitText(wire, "more to come");
  CloseFar(far, wire);
}

const HangUpCase kHangUps[] = {
    {"SocketEndOfFile", SocketPair, CloseFar},
    {"SocketHalfClosed", SocketPair, HalfClose},
    {"SocketClosedWithOutputQueued", SocketPair, CloseWithOutputQueued},
    {"SocketReset", TcpPair, ResetFar},
    {"SocketBrokenPipe", SocketPair, StopReading},
    {"PtyOtherSideClosed", PtyPair, CloseFar, false},
};

class FdWireHangUpTest : public testing::TestWithParam<HangUpCase> {};

// Carrier is gone for good; what came before still arrives, the last key sent just before
// the hangup too; sending no longer waits.
TEST_P(FdWireHangUpTest, EndsTheCarrier) {
  int near = -1;
  int far = -1;
  GetParam().Connect(near, far);
  std::string reason;
  std::unique_ptr<FdWire> wire = FdWire::Open("fd:" + std::to_string(near), reason);
  ASSERT_NE(wire, nullptr) << reason;
  ASSERT_EQ(write(far, "bye", 3), 3);
  PumpUntil(
      *wire, [&] { return false; }, 20);
  ASSERT_TRUE(wire->Carrier());

  const std::string last_key = GetParam().KeepsTheLastKey ? "!" : "";
  ASSERT_EQ(write(far, last_key.data(), last_key.size()), static_cast<ssize_t>(last_key.size()));
  GetParam().GoAway(far, *wire);
  ASSERT_TRUE(PumpUntil(*wire, [&] { return !wire->Carrier(); }));
  EXPECT_TRUE(wire->HungUp());
  EXPECT_EQ(ReceiveAll(*wire), "bye" + last_key);
  EXPECT_EQ(TransmitText(*wire, "lost"), 4u);
  EXPECT_TRUE(wire->TransmitEmpty());
  pollfd p[FdWire::kMaxPollFds];
  EXPECT_EQ(wire->PollFds(p), 0u) << "a dead line is not waited on";
  wire.reset();
  if (far >= 0) close(far);
  close(near);
}

INSTANTIATE_TEST_SUITE_P(Wires, FdWireHangUpTest, testing::ValuesIn(kHangUps),
                         [](const testing::TestParamInfo<HangUpCase>& info) {
                           return std::string(info.param.Name);
                         });

// On a terminal the line is raw, takes the door's speed and format, and is put back as it was
// found when the wire closes; an inherited descriptor stays open and blocking as it was.
class FdWireTerminalTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&far_, &near_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    close(far_);
    close(near_);
  }
  termios Mode() const {
    termios mode{};
    tcgetattr(near_, &mode);
    return mode;
  }
  int far_ = -1;
  int near_ = -1;
};

struct LineCase {
  uint32_t BitsPerSecond;
  uint8_t DataBits;
  char Parity;
  uint8_t StopBits;
  speed_t Speed;
  bool TwoStopBits;
};

// A pty keeps 8 bits without parity whatever it is told, so the speed and the stop bits are
// what shows here.
TEST_F(FdWireTerminalTest, SetsTheLineAndPutsTheTerminalBack) {
  const termios before = Mode();
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  std::string reason;
  auto wire = FdWire::Open("fd:" + std::to_string(near_), reason);
  ASSERT_NE(wire, nullptr) << reason;
  EXPECT_FALSE(wire->HasModemLines());
  const termios raw = Mode();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);

  const LineCase cases[] = {
      {2400, 7, 'E', 2, B2400, true},
      {115200 / 7, 8, 'N', 1, B19200, false},  // divisor 7: nearest is 19200
      {38400, 8, 'O', 1, B38400, false},
      {300, 5, 'M', 2, B300, true},
      {115200, 6, 'S', 1, B115200, false},
      {1, 8, 'N', 1, B50, false},
      {0, 8, '?', 9, B50, false},  // no speed: kept; unknown parity and stop bits: none, one
  };
  for (const LineCase& c : cases) {
    wire->SetLine(c.BitsPerSecond, c.DataBits, c.Parity, c.StopBits);
    const termios mode = Mode();
    EXPECT_EQ(cfgetospeed(&mode), c.Speed) << c.BitsPerSecond;
    EXPECT_EQ(cfgetispeed(&mode), c.Speed) << c.BitsPerSecond;
    EXPECT_EQ((mode.c_cflag & CSTOPB) != 0, c.TwoStopBits) << c.BitsPerSecond;
    EXPECT_EQ(mode.c_lflag & ICANON, 0u);
  }
  wire->SetModemControl(false, false);  // a pty has no modem lines: nothing to do, no harm

  wire.reset();
  const termios after = Mode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(fcntl(near_, F_GETFL) & O_NONBLOCK, 0) << "the descriptor is blocking again";
}

TEST(FdWireOpenTest, RefusesWhatIsNoWire) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const int closed = dup(pipe_ends[0]);
  close(closed);
  const struct {
    std::string Wire;
    const char* Reason;
  } cases[] = {
      {"fd:" + std::to_string(closed), "Bad file descriptor"},
      {"fd:" + std::to_string(pipe_ends[0]), "not open for reading and writing"},
      {"fd:x", "not a descriptor number"},
      {"tty:/nonexistent/ttyS9", "No such file or directory"},
      {"modem", "a wire is tty:PATH, fd:N, stdio, tcp:HOST:PORT or unix:PATH"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(FdWire::Open(c.Wire, reason), nullptr) << c.Wire;
    EXPECT_EQ(reason, c.Reason) << c.Wire;
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(FdWireOpenTest, AWireWithoutFarEndHasNoCarrierAndNeverHoldsBytes) {
  auto wire = FdWire::WithoutFarEnd();
  EXPECT_FALSE(wire->Carrier());
  EXPECT_EQ(TransmitText(*wire, "hello"), 5u);
  EXPECT_TRUE(wire->TransmitEmpty());
  EXPECT_FALSE(wire->Pump());
  EXPECT_EQ(ReceiveAll(*wire), "");
  wire->SetLine(2400, 8, 'N', 1);
  wire->SetModemControl(true, true);
  wire->PurgeReceive();
  wire->PurgeTransmit();
}

}  // namespace
}  // namespace vek
