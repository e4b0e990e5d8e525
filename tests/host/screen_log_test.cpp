// The log of the local screen when nobody watches it: each finished line as UTF-8 text, to
// the file asked for or to standard error, and never to the caller.
#include "host/screen_log.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "host/real_host.h"
#include "machine/host.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wire_address.h"

namespace vek {
namespace {

// Runs body on a real host made from options; gives the exit code.
int RunOnHost(const HostOptions& options, const std::function<void()>& body) {
  StartRun();
  RealHost host(options);
  AttachHost(&host);
  host.Start();
  const int code = RunProgram(
      [&] {
        CrtInit();
        body();
      },
      {"vekbbs"});
  host.Finish();
  AttachHost(nullptr);
  return code;
}

void ShowStartupError() {
  CrtWrite("\a\a");
  CrtWriteLine("ERROR: Configuration file, VEK.CTL, is missing!");
  CrtWrite("\a\a");
}

TEST(ScreenLogTest, AFileGetsEachFinishedLineAsText) {
  ScratchDir dir;
  HostOptions options;
  options.Headless = true;
  options.ScreenLog = dir.Path("screen.log").string();
  dir.WriteFile("screen.log", "earlier\n");
  RunOnHost(options, [] {
    ShowStartupError();
    CrtWriteLine("\xc9\xcd\xbb Caf\x82");
    CrtWrite(std::string(85, 'x'));  // wraps: the first 80 make a line
    GotoXY(1, 25);
    CrtWrite("status line");  // never finished by a line feed
  });
  EXPECT_EQ(dir.ReadFile("screen.log"),
            "earlier\n"
            "ERROR: Configuration file, VEK.CTL, is missing!\n"
            "\u2554\u2550\u2557 Caf\u00e9\n" +
                std::string(80, 'x') + "\n");
}

// Lines are written a screenful at a time, and what is left by the door's next wait: a log is
// never behind a door that waits, whichever way it waits.
TEST(ScreenLogTest, LinesAreInTheFileByTheNextWait) {
  struct Case {
    const char* name;
    int lines;
    std::function<void()> wait;  // empty: no wait, the lines alone
  };
  const Case cases[] = {
      {"a screenful, no wait", 24, nullptr},
      {"two lines, a pause", 2, [] { Delay(1); }},
      {"two lines, an idle call", 2, [] { TheHost().Idle(); }},
      {"thirty lines, a pause", 30, [] { Delay(1); }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    HostOptions options;
    options.Headless = true;
    options.ScreenLog = dir.Path("screen.log").string();
    std::string expected, seen;
    for (int i = 1; i <= c.lines; ++i) expected += "line " + std::to_string(i) + "\n";
    RunOnHost(options, [&] {
      for (int i = 1; i <= c.lines; ++i) CrtWriteLine("line " + std::to_string(i));
      if (c.wait) c.wait();
      seen = dir.ReadFile("screen.log");
    });
    EXPECT_EQ(seen, expected) << c.name;
    EXPECT_EQ(dir.ReadFile("screen.log"), expected) << c.name;
  }
}

// Headless and without a log file: a start-up error is no longer lost.
TEST(ScreenLogDeathTest, HeadlessTheLinesGoToStandardError) {
  EXPECT_EXIT(
      {
        HostOptions options;
        options.Headless = true;
        RunOnHost(options, ShowStartupError);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^ERROR: Configuration file, VEK.CTL, is missing!\n$");
}

TEST(ScreenLogDeathTest, AFileThatCannotBeOpenedIsSaidAndStandardErrorTakesTheLines) {
  EXPECT_EXIT(
      {
        HostOptions options;
        options.Headless = true;
        options.ScreenLog = "/nonexistent/screen.log";
        RunOnHost(options, [] { CrtWriteLine("Carrier Dropped, returning to BBS."); });
        std::_Exit(0);
      },
      testing::ExitedWithCode(0),
      "^vekbbs: --screen-log=/nonexistent/screen.log: No such file or directory\n"
      "Carrier Dropped, returning to BBS.\n$");
}

// A BBS that hands the caller over on stderr too: the caller never reads the log.
TEST(ScreenLogDeathTest, StandardErrorThatIsTheCallersWireGetsNothing) {
  EXPECT_EXIT(
      {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::_Exit(2);
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) std::_Exit(2);
        const int saved = dup(STDERR_FILENO);
        dup2(pair[0], STDERR_FILENO);
        const bool socket_seen =
            StandardErrorIsAWire({{1, WireOf("fd:" + std::to_string(pair[0]))}});
        const bool other_seen =
            StandardErrorIsAWire({{1, WireOf("fd:" + std::to_string(pair[1]))}});
        dup2(slave, STDERR_FILENO);
        const bool pty_seen = StandardErrorIsAWire({{2, WireOf(std::string("tty:") + name)}});

        dup2(pair[0], STDERR_FILENO);
        HostOptions options;
        options.Headless = true;
        options.ComWires[1] = WireOf("fd:" + std::to_string(pair[0]));
        RunOnHost(options, ShowStartupError);
        fcntl(pair[1], F_SETFL, O_NONBLOCK);
        char buffer[256];
        const bool caller_read_nothing = read(pair[1], buffer, sizeof buffer) < 0;
        dup2(saved, STDERR_FILENO);
        std::fprintf(stderr, "%d%d%d%d", socket_seen, other_seen, pty_seen, caller_read_nothing);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^1011$");
}

// A caller streaming keys makes the door redraw one screen over and over: a line already
// logged since the screen was last cleared is not logged again, and a call logs 1 MB at most,
// then one line that says the rest was dropped.
TEST(ScreenLogTest, EachLineOncePerScreenAndACallUnderItsLimit) {
  struct Case {
    const char* what;
    std::function<void()> body;
    std::string logged;
  };
  const std::string dropped =
      "vekbbs: the screen log holds 1 MB of this call; the rest of the call is not logged\n";
  const Case cases[] = {
      {"a line again on the same screen",
       [] {
         CrtWriteLine("menu");
         CrtWriteLine("choice");
         CrtWriteLine("menu");
       },
       "menu\nchoice\n"},
      {"the same line on a cleared screen",
       [] {
         CrtWriteLine("menu");
         ClrScr();
         CrtWriteLine("menu");
       },
       "menu\nmenu\n"},
      {"many screens of the same menu",
       [] {
         for (int key = 0; key < 100'000; ++key) {
           ClrScr();
           CrtWriteLine("What would you like to do? " + std::to_string(key % 7));
         }
         CrtWriteLine("Carrier Dropped, returning to BBS.");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    HostOptions options;
    options.Headless = true;
    options.ScreenLog = dir.Path("screen.log").string();
    RunOnHost(options, c.body);
    const std::string log = dir.ReadFile("screen.log");
    if (!c.logged.empty()) {
      EXPECT_EQ(log, c.logged);
      continue;
    }
    EXPECT_LE(log.size(), ScreenLog::kCallLimit + dropped.size());
    EXPECT_GT(log.size(), ScreenLog::kCallLimit - 100);
    EXPECT_TRUE(log.ends_with(dropped)) << log.substr(log.size() - 200);
  }
}

}  // namespace
}  // namespace vek
