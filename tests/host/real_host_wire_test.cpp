// The real host's COM wires: opened when the door first asks, pumped by its waits, reported
// on the local screen when they cannot be opened, and the caller's terminal hanging up as a
// lost carrier.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "host/real_host.h"
#include "machine/com_wire.h"
#include "machine/per_run.h"
#include "machine/video.h"
#include "runtime/program.h"
#include "tests/support/loopback_port.h"
#include "tests/support/wire_address.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

uint8_t PatternByte(size_t i) {
  return static_cast<uint8_t>((i * 7 + i / 251) % 256);
}

std::string ScreenRowText(int row) {
  std::string text;
  for (const VideoCell& cell : Video.Cells[row - 1]) text.push_back(static_cast<char>(cell.Char));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ReadAvailable(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  return got;
}

class RealHostWireTest : public testing::Test {
 protected:
  void SetUp() override {
    StartRun();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    near_ = pair[0];
    far_ = pair[1];
    fcntl(far_, F_SETFL, fcntl(far_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    host_.reset();
    AttachHost(nullptr);
    close(near_);
    if (far_ >= 0) close(far_);
  }

  RealHost& MakeHost(int port, const std::string& wire) {
    HostOptions options;
    options.Headless = true;
    options.ComWires[port] = WireOf(wire);
    host_ = std::make_unique<RealHost>(options);
    AttachHost(host_.get());
    return *host_;
  }
  RealHost& HostOnSocket() { return MakeHost(1, "fd:" + std::to_string(near_)); }

  std::unique_ptr<RealHost> host_;
  int near_ = -1;
  int far_ = -1;
};

// The door learns from the host which ports the one who started it gave a wire, before any
// is opened; a handle a drop file offers counts as given.
TEST_F(RealHostWireTest, KnowsWhichPortsWereGivenAWire) {
  RealHost& host = MakeHost(2, "fd:" + std::to_string(near_));
  EXPECT_FALSE(host.WireGiven(1));
  EXPECT_TRUE(host.WireGiven(2));
  host.OfferHandle(3, near_);
  EXPECT_TRUE(host.WireGiven(3));
  EXPECT_FALSE(host.WireGiven(4));
}

TEST_F(RealHostWireTest, IdleDelayAndPollMoveTheBytes) {
  RealHost& host = HostOnSocket();
  EXPECT_EQ(host.Wire(0), nullptr);
  EXPECT_EQ(host.Wire(5), nullptr);
  ComWire* wire = host.Wire(1);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(host.Wire(1), wire) << "opened once";

  ASSERT_EQ(write(far_, "hi", 2), 2);
  host.Idle();
  EXPECT_EQ(ReceiveAll(*wire), "hi");

  EXPECT_EQ(TransmitText(*wire, "idle "), 5u);
  host.Idle();
  EXPECT_EQ(TransmitText(*wire, "delay "), 6u);
  host.Delay(1);
  EXPECT_EQ(TransmitText(*wire, "poll"), 4u);
  std::string got;
  for (int turn = 0; turn < 10'000'000 && !got.ends_with("poll"); ++turn) {
    host.Poll();
    got += ReadAvailable(far_);
  }
  EXPECT_EQ(got, "idle delay poll");
  EXPECT_TRUE(wire->Carrier());

  close(far_);
  far_ = -1;
  host.Idle();
  EXPECT_FALSE(wire->Carrier());
}

// The door spins on a busy transmitter calling Poll: the bytes keep flowing as the far end
// takes them, in order.
TEST_F(RealHostWireTest, ASpinOnAFullTransmitterDeliversEverything) {
  RealHost& host = HostOnSocket();
  ComWire& wire = *host.Wire(1);
  constexpr size_t kTotal = 1 << 20;
  std::string delivered;
  std::thread reader([&] {
    while (delivered.size() < kTotal) {
      pollfd p{far_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return;
      delivered += ReadAvailable(far_);
    }
  });
  size_t sent = 0;
  for (long turn = 0; sent < kTotal && turn < 100'000'000 && wire.Carrier(); ++turn) {
    const uint8_t byte = PatternByte(sent);
    if (wire.Transmit(&byte, 1) == 1) {
      ++sent;
    } else {
      host.Poll();
    }
  }
  for (int turn = 0; turn < 1000 && !wire.TransmitEmpty(); ++turn) host.Idle();
  reader.join();
  ASSERT_EQ(delivered.size(), kTotal);
  for (size_t i = 0; i < kTotal; ++i)
    ASSERT_EQ(static_cast<uint8_t>(delivered[i]), PatternByte(i)) << "at " << i;
}

// A far end that takes nothing and then goes away: the spin sees the carrier drop.
TEST_F(RealHostWireTest, ASpinOnAFullTransmitterSeesTheCarrierDrop) {
  RealHost& host = HostOnSocket();
  ComWire& wire = *host.Wire(1);
  const uint8_t byte = 'x';
  long turn = 0;
  // Full once the socket is full too: refused again and again across the waits in Poll.
  for (int refusals = 0; refusals < 20 && turn < 10'000'000; ++turn) {
    refusals = wire.Transmit(&byte, 1) == 0 ? refusals + 1 : 0;
    host.Poll();
  }
  ASSERT_FALSE(wire.TransmitEmpty());
  close(far_);
  far_ = -1;
  for (turn = 0; turn < 100'000 && wire.Carrier(); ++turn)
    if (wire.Transmit(&byte, 1) == 0) host.Poll();
  EXPECT_FALSE(wire.Carrier());
  EXPECT_TRUE(wire.TransmitEmpty());
}

struct OpenFailureCase {
  const char* Name;
  std::string (*Wire)();
  const char* Reason;

  friend void PrintTo(const OpenFailureCase& c, std::ostream* out) {
    *out << c.Name << ", \"" << c.Reason << "\"";
  }
};

const OpenFailureCase kOpenFailures[] = {
    {"ClosedDescriptor",
     [] {
       const int fd = dup(STDERR_FILENO);
       close(fd);
       return "fd:" + std::to_string(fd);
     },
     "Bad file descriptor"},
    {"MissingDevice", [] { return std::string("tty:/nonexistent/ttyS9"); },
     "No such file or directory"},
    {"PlainFile",
     [] {
       // A drop file's handle that names a file the door inherited, say.
       return "fd:" + std::to_string(fileno(tmpfile()));
     },
     "a plain file, not a line"},
    {"MissingSocketPath", [] { return std::string("unix:/nonexistent/door.sock"); },
     "No such file or directory"},
    {"RefusedPort", [] { return "tcp:127.0.0.1:" + std::to_string(FreeLoopbackPort()); },
     "Connection refused"},
};

class RealHostWireOpenTest : public RealHostWireTest,
                             public testing::WithParamInterface<OpenFailureCase> {};

// One line on the local screen naming the port, the wire and the reason; then the port is a
// line without carrier that never holds the door up.
TEST_P(RealHostWireOpenTest, ReportsTheFailureAndGivesALineWithoutCarrier) {
  const std::string written = GetParam().Wire();
  RealHost& host = MakeHost(2, written);
  ComWire* wire = host.Wire(2);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(ScreenRowText(1), "COM2: cannot open " + written + ": " + GetParam().Reason);
  EXPECT_FALSE(wire->Carrier());
  EXPECT_EQ(TransmitText(*wire, "hello"), 5u);
  EXPECT_TRUE(wire->TransmitEmpty());
  host.Idle();
  EXPECT_EQ(host.Wire(2), wire);
  EXPECT_EQ(ScreenRowText(2), "") << "said once";
}

INSTANTIATE_TEST_SUITE_P(Wires, RealHostWireOpenTest, testing::ValuesIn(kOpenFailures),
                         [](const testing::TestParamInfo<OpenFailureCase>& info) {
                           return std::string(info.param.Name);
                         });

// The caller on the program's own terminal (stdio): the view stays off, the line is raw, and
// the terminal hanging up is a lost carrier, which the program sees through the wire.
class StdioCallerTest : public testing::Test {
 protected:
  static constexpr int kCarrierLost = 7;

  [[noreturn]] static void RunChild(bool open_line, const std::string& line) {
    setenv("TERM", "xterm", 1);
    StartRun();
    HostOptions options;
    options.ComWires[1] = WireOf(line);
    RealHost host(options);
    AttachHost(&host);
    host.Start();
    const int code = RunProgram(
        [open_line, &host] {
          if (host.ViewRunning()) Halt(3);
          if (!open_line) {
            (void)!write(STDOUT_FILENO, "ready", 5);
            for (;;) TheHost().Idle();
          }
          ComWire& wire = *TheHost().Wire(1);
          TransmitText(wire, "ready");
          for (;;) {
            TheHost().Idle();
            std::string typed = ReceiveAll(wire);
            for (char& c : typed) c = static_cast<char>(std::toupper(c));
            TransmitText(wire, typed);
            if (!wire.Carrier()) Halt(kCarrierLost);
          }
        },
        {"vekbbs"});
    host.Finish();
    AttachHost(nullptr);
    std::_Exit(code);
  }

  // Reads from the terminal until text shows; false after ten seconds.
  bool WaitFor(std::string_view text) {
    for (int turn = 0; turn < 5000; ++turn) {
      output_ += ReadAvailable(master_);
      if (output_.find(text) != std::string::npos) return true;
      usleep(2000);
    }
    return false;
  }

  // Waits up to ten seconds for the program to end, reading what it writes meanwhile.
  int WaitForExit() {
    int status = -1;
    for (int turn = 0; turn < 5000; ++turn) {
      if (waitpid(child_, &status, WNOHANG) == child_) return status;
      if (master_ >= 0) output_ += ReadAvailable(master_);
      usleep(2000);
    }
    kill(child_, SIGKILL);
    waitpid(child_, &status, 0);
    return -1;
  }

  // With line_by_name the terminal is the program's controlling terminal and its line, named
  // by its path, but not its stdio.
  void Start(bool open_line, bool line_by_name = false) {
    output_.clear();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      if (!line_by_name) RunChild(open_line, "stdio");
      const char* path = ttyname(STDIN_FILENO);
      if (path == nullptr) std::_Exit(3);
      const std::string line = std::string("tty:") + path;
      const int null = open("/dev/null", O_RDWR);
      for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
      RunChild(open_line, line);
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
  }

  pid_t child_ = -1;
  int master_ = -1;
  std::string output_;
};

TEST_F(StdioCallerTest, TheLineIsRawAndSighupIsALostCarrier) {
  Start(true);
  ASSERT_TRUE(WaitFor("ready")) << output_;
  ASSERT_EQ(write(master_, "abc\r", 4), 4);
  ASSERT_TRUE(WaitFor("ABC\r")) << output_;
  EXPECT_EQ(output_, "readyABC\r") << "no echo and no translation by the terminal";
  kill(child_, SIGHUP);
  const int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kCarrierLost);
  termios after{};
  tcgetattr(master_, &after);
  EXPECT_NE(after.c_lflag & ICANON, 0u) << "the terminal is put back";
  EXPECT_NE(after.c_lflag & ECHO, 0u);
}

// The caller's pty closing is the lost carrier whether the door takes it as its stdio or as
// the line named on its command line. A BBS that makes that pty the door's controlling
// terminal sends the SIGHUP that comes with the hang-up, which is the lost carrier too, not a
// request to stop.
TEST_F(StdioCallerTest, TheTerminalClosingIsALostCarrier) {
  for (const bool named_as_the_line : {false, true}) {
    SCOPED_TRACE(named_as_the_line ? "controlling terminal named as the line" : "stdio");
    Start(true, named_as_the_line);
    ASSERT_TRUE(WaitFor("ready")) << output_;
    close(master_);
    master_ = -1;
    const int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kCarrierLost);
  }
}

// Before the door has opened the line there is no carrier to lose: the hang-up ends the
// program as any hang-up does.
TEST_F(StdioCallerTest, SighupBeforeTheLineIsOpenEndsTheProgram) {
  Start(false);
  ASSERT_TRUE(WaitFor("ready")) << output_;
  kill(child_, SIGHUP);
  const int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

// A BBS sends its door SIGHUP when the caller hangs up, often before the line itself shows
// it: on every wire that is the lost carrier, never a stop. A wire the door opens only after
// the SIGHUP opens without a carrier.
struct HangUpCase {
  const char* Name;
  bool OpenBeforeTheSignal;
  // Gives the wire as written on the command line; the far end stays open.
  std::string (*Wire)();

  friend void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.Name; }
};

const HangUpCase kHangUpCases[] = {
    {"Socket", true,
     [] {
       int pair[2];
       if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::_Exit(3);
       return "fd:" + std::to_string(pair[0]);
     }},
    {"PtyByName", true,
     [] {
       int master = -1;
       int slave = -1;
       if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::_Exit(3);
       return std::string("tty:") + ttyname(slave);
     }},
    {"SocketOpenedAfterTheSignal", false,
     [] {
       int pair[2];
       if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::_Exit(3);
       return "fd:" + std::to_string(pair[0]);
     }},
};

class HangUpTest : public testing::TestWithParam<HangUpCase> {};

[[noreturn]] void RunHangUp(const HangUpCase& c) {
  constexpr int kCarrierLost = 7;
  StartRun();
  HostOptions options;
  options.Headless = true;
  options.ComWires[1] = WireOf(c.Wire());
  RealHost host(options);
  AttachHost(&host);
  host.Start();
  const int code = RunProgram(
      [&c] {
        ComWire* wire = c.OpenBeforeTheSignal ? TheHost().Wire(1) : nullptr;
        raise(SIGHUP);
        TheHost().Poll();  // the signal is taken before the door opens its line
        for (int i = 0; i < 64; ++i) TheHost().Poll();
        if (wire == nullptr) wire = TheHost().Wire(1);
        for (int turn = 0; turn < 100; ++turn) {
          if (!wire->Carrier()) Halt(kCarrierLost);
          TheHost().Idle();
        }
        Halt(1);
      },
      {"vekbbs"});
  host.Finish();
  std::_Exit(code);
}

TEST_P(HangUpTest, SighupIsALostCarrier) {
  EXPECT_EXIT(RunHangUp(GetParam()), testing::ExitedWithCode(7), "");
}

INSTANTIATE_TEST_SUITE_P(Wires, HangUpTest, testing::ValuesIn(kHangUpCases),
                         [](const testing::TestParamInfo<HangUpCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace vek
