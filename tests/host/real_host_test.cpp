#include "host/real_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "host/signals.h"
#include "machine/keyboard.h"
#include "machine/per_run.h"
#include "machine/video.h"
#include "runtime/program.h"

namespace vek {
namespace {

// Runs body as the program on a started real host and ends the process with its exit code.
// The host takes over the process's signals, so this runs only in a death test's child.
[[noreturn]] void RunOnRealHost(bool headless, const std::function<void()>& body) {
  StartRun();
  HostOptions options;
  options.Headless = headless;
  RealHost host(options);
  AttachHost(&host);
  host.Start();
  const int code = RunProgram(body, {"vekbbs"});
  host.Finish();
  AttachHost(nullptr);
  std::_Exit(code);
}

void SayExitProcedureRan() {
  const char text[] = "exit procedure ran\n";
  (void)!write(STDERR_FILENO, text, sizeof text - 1);
}

struct StopCase {
  const char* Name;
  int Signal;
  void (*Wait)();

  friend void PrintTo(const StopCase& c, std::ostream* out) {
    *out << "signal " << c.Signal << " (" << strsignal(c.Signal) << ")";
  }
};

const StopCase kStopCases[] = {
    {"InterruptDuringIdle", SIGINT,
     [] {
       for (;;) TheHost().Idle();
     }},
    {"TerminateDuringDelay", SIGTERM, [] { TheHost().Delay(3'600'000); }},
    {"QuitDuringPoll", SIGQUIT,
     [] {
       for (;;) TheHost().Poll();
     }},
    {"HangUpDuringIdle", SIGHUP,
     [] {
       for (;;) TheHost().Idle();
     }},
};

class StopSignalTest : public testing::TestWithParam<StopCase> {};

// A stop signal ends the program as Ctrl-Break did: exit code 255, exit procedures run.
TEST_P(StopSignalTest, EndsTheProgramThroughItsExitProcedures) {
  const StopCase& c = GetParam();
  EXPECT_EXIT(RunOnRealHost(true,
                            [&c] {
                              Program().ExitProc = SayExitProcedureRan;
                              raise(c.Signal);
                              c.Wait();
                            }),
              testing::ExitedWithCode(255), "exit procedure ran");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(TerminalRestoreTest, ACrashPutsTheTerminalBackAndStillKills) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        SetTerminalRestore(STDERR_FILENO, termios{}, "terminal put back");
        raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "terminal put back");
}

TEST(TerminalRestoreTest, AnExitWithoutFinishPutsTheTerminalBack) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        SetTerminalRestore(STDERR_FILENO, termios{}, "terminal put back");
        std::exit(3);
      },
      testing::ExitedWithCode(3), "terminal put back");
}

TEST(TerminalRestoreTest, NothingIsWrittenOnceCleared) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        SetTerminalRestore(STDERR_FILENO, termios{}, "terminal put back");
        ClearTerminalRestore();
        (void)!write(STDERR_FILENO, "cleared", 7);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^cleared$");
}

// The real host on a pseudo-terminal, as the sysop's console.
class RealHostOnTerminalTest : public testing::Test {
 protected:
  static constexpr int kSkipped = 77;
  static constexpr char kTyped[] = "abcdefghijklmnopqrstuvwxyzABCD";
  static constexpr int kTypedCount = sizeof kTyped - 1;

  // The program in the child: waits until the BIOS buffer is full, then takes every typed
  // key out of it; most of them waited in the host until there was room.
  static void TakeTypedKeys() {
    TheHost().Idle();  // the view starts at the program's first wait
    if (!static_cast<RealHost&>(TheHost()).ViewRunning()) Halt(kSkipped);
    int column = 4;
    for (const char c : std::string_view("Keys \xC9\xCD\xBB"))
      Video.Cells[2][column++] = VideoCell{static_cast<uint8_t>(c), 0x1E};
    for (int turn = 0; turn < 400 && !Keyboard.Full(); ++turn) TheHost().Idle();
    if (!Keyboard.Full()) Halt(1);
    for (int taken = 0; taken < kTypedCount;) {
      for (int turn = 0; turn < 400 && Keyboard.Empty(); ++turn) TheHost().Idle();
      if (Keyboard.Empty()) Halt(2);
      if ((Keyboard.Pop() & 0xFF) != static_cast<uint8_t>(kTyped[taken++])) Halt(3);
    }
    Halt(0);
  }

  // Runs the program on the terminal, types while it runs, and gives its exit status.
  int RunTyping() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return -1;
    if (child == 0) {
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      RunOnRealHost(false, TakeTypedKeys);
    }
    fcntl(master, F_SETFL, O_NONBLOCK);
    bool typed = false;
    int status = -1;
    for (int turn = 0; turn < 2000; ++turn) {
      pollfd terminal{master, POLLIN, 0};
      poll(&terminal, 1, 10);
      char buffer[4096];
      ssize_t got;
      while ((got = read(master, buffer, sizeof buffer)) > 0) output_.append(buffer, got);
      // Typed once the view is up and has drawn the screen.
      if (!typed && output_.find("Keys") != std::string::npos) {
        (void)!write(master, kTyped, kTypedCount);
        typed = true;
      }
      if (waitpid(child, &status, WNOHANG) == child) {
        while ((got = read(master, buffer, sizeof buffer)) > 0) output_.append(buffer, got);
        tcgetattr(master, &mode_after_);
        close(master);
        return status;
      }
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(master);
    return -1;
  }

  std::string output_;
  termios mode_after_{};
};

TEST_F(RealHostOnTerminalTest, KeepsKeysTheBiosBufferHasNoRoomForAndRestoresTheTerminal) {
  const int status = RunTyping();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "curses cannot drive an xterm here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The last screen stays on the terminal as text, after the full-screen mode has ended.
  const std::string last_screen = "\r\n\r\n    Keys \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n";
  ASSERT_GE(output_.size(), last_screen.size());
  EXPECT_EQ(output_.substr(output_.size() - last_screen.size()), last_screen);
  EXPECT_NE(mode_after_.c_lflag & ICANON, 0u);
  EXPECT_NE(mode_after_.c_lflag & ECHO, 0u);
}

}  // namespace
}  // namespace vek
