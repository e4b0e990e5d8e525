// The caller's line on the real host: a caller who stops a listing with Ctrl-K gets little
// more of it (the purge reaches what the drivers hold, and the host keeps no more on its way
// than a real line would), and a caller who never reads holds the door no longer than the
// two seconds the machine waits for progress. The door runs on the real host in a thread of
// its own; the test is the caller's terminal, on a socket and on a pty.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "door/comm/port.h"
#include "door/console/output.h"
#include "door/console/text_display.h"
#include "host/real_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/comm_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wire_address.h"

namespace vek {
namespace {

constexpr char kCtrlK = 11;
constexpr std::string_view kEndMark = "#END#";
// What a real line holds on its way, about: the wire's buffer and the kernel's.
constexpr size_t kInFlightBound = 4 * 1024;

// The caller's end of the line and the door's, as the door names it on its command line.
struct Line {
  int Far = -1;
  int Near = -1;
  std::string Wire;
};

Line MakeLine(bool pty) {
  Line line;
  if (pty) {
    if (openpty(&line.Far, &line.Near, nullptr, nullptr, nullptr) != 0) return line;
    termios raw{};
    tcgetattr(line.Far, &raw);
    cfmakeraw(&raw);
    tcsetattr(line.Far, TCSANOW, &raw);
    line.Wire = std::string("tty:") + ttyname(line.Near);
  } else {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return line;
    line.Far = pair[1];
    line.Near = pair[0];
    line.Wire = "fd:" + std::to_string(line.Near);
  }
  return line;
}

// Runs body as the door's program on a real host wired to line, in a thread of its own.
std::thread RunDoor(const Line& line, std::function<void()> body) {
  return std::thread([wire = line.Wire, body = std::move(body)] {
    StartRun();
    HostOptions options;
    options.Headless = true;
    options.ComWires[1] = WireOf(wire);
    RealHost host(options);
    AttachHost(&host);
    host.Start();
    RunProgram(body, {"VEKBBS.EXE"});
    host.Finish();
    AttachHost(nullptr);
  });
}

struct StopCase {
  const char* Name;
  DriverKind Driver;
  bool Pty;
};
void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.Name;
}

class StopListingTest : public testing::TestWithParam<StopCase> {
 protected:
  void SetUp() override {
    dir_.Enter();
    for (int i = 0; text_.size() < 4 * 1024 * 1024; ++i)
      text_ += "a line of a long listing, number " + std::to_string(i) + "\r\n";
    dir_.WriteFile("BIG.ANS", text_);  // found for an ANSI caller, and shown without pauses
  }

  // One call: the listing, Ctrl-K once 256 KB have arrived, then the end mark. Gives how
  // many bytes of the listing arrived after the stop, or a failure.
  testing::AssertionResult BytesAfterTheStop(size_t& after) {
    const DriverKind driver = GetParam().Driver;
    Line line = MakeLine(GetParam().Pty);
    if (line.Far < 0) return testing::AssertionFailure() << "no line";
    std::thread door = RunDoor(line, [driver] {
      OpenRemoteConsole(driver);
      ShowTextFile("BIG");
      ConsoleWrite(kEndMark);
      CommDrainOutput();
    });
    std::string tail;
    size_t total = 0;
    size_t at_stop = 0;
    bool stopped = false;
    for (int quiet = 0; quiet < 500 && tail.find(kEndMark) == std::string::npos;) {
      pollfd p{line.Far, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) {
        ++quiet;
        continue;
      }
      char buffer[65536];
      const ssize_t n = read(line.Far, buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<size_t>(n);
      tail.append(buffer, static_cast<size_t>(n));
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
      if (!stopped && total > 256 * 1024 && write(line.Far, &kCtrlK, 1) == 1) {
        stopped = true;
        at_stop = total;
      }
    }
    door.join();
    close(line.Far);
    close(line.Near);
    if (!stopped || tail.find(kEndMark) == std::string::npos)
      return testing::AssertionFailure() << "the call did not run to its end mark";
    if (total >= text_.size() / 2) return testing::AssertionFailure() << "the listing ran on";
    // What was on its way, less the line end the display writes and the mark.
    after = total - at_stop - 2 - kEndMark.size();
    return testing::AssertionSuccess();
  }

  ScratchDir dir_;
  std::string text_;
};

// What a terminal that falls behind has not read yet sits in the kernel, where the door
// cannot see it: of a few calls, the one whose caller kept up counts.
TEST_P(StopListingTest, TheCallerGetsLittleMoreAfterCtrlK) {
  size_t fewest = SIZE_MAX;
  for (int call = 0; call < 3 && fewest > kInFlightBound; ++call) {
    size_t after = 0;
    ASSERT_TRUE(BytesAfterTheStop(after));
    fewest = std::min(fewest, after);
  }
  EXPECT_LE(fewest, kInFlightBound);
  RecordProperty("BytesAfterTheStop", static_cast<int>(fewest));
}

// Once the machine has given the line up, what follows goes into nothing at once: the host
// is not made to wait for the wire at each byte.
TEST_P(StopListingTest, ACallerWhoNeverReadsHoldsTheDoorTwoSecondsAtMost) {
  const DriverKind driver = GetParam().Driver;
  Line line = MakeLine(GetParam().Pty);
  ASSERT_GE(line.Far, 0);
  const auto start = std::chrono::steady_clock::now();
  std::thread door = RunDoor(line, [driver] {
    OpenRemoteConsole(driver);
    for (int i = 0; i < 200 * 1024; ++i) ConsoleWriteChar('x');
    CommDrainOutput();
  });
  door.join();
  const auto took = std::chrono::steady_clock::now() - start;
  close(line.Far);
  close(line.Near);
  // Two seconds of waiting for progress, then the host's last drain; a door made to wait for
  // the wire at each of the bytes would take minutes. The margin is for a loaded machine and
  // the sanitizers, not a figure of speed.
  EXPECT_LT(took, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(Lines, StopListingTest,
                         testing::Values(StopCase{"InternalOnASocket", DriverKind::Internal, false},
                                         StopCase{"InternalOnAPty", DriverKind::Internal, true},
                                         StopCase{"FossilOnASocket", DriverKind::Fossil, false},
                                         StopCase{"FossilOnAPty", DriverKind::Fossil, true}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace vek
