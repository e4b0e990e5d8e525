#include "door/console/input.h"

#include "door/console/output.h"

#include <string>
#include <vector>

#include "machine/interrupts.h"
#include "machine/keyboard.h"
#include "tests/support/comm_line.h"
#include "tests/support/door_run.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

class ConsoleInputTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
  }

  // Reads `count` lines inside a program run.
  std::vector<std::string> ReadLines(int count) {
    std::vector<std::string> lines;
    Run([&] {
      for (int i = 0; i < count; ++i) lines.push_back(ConsoleReadLine().str());
    });
    return lines;
  }
};

TEST_F(ConsoleInputTest, ReadLineEchoesAndEndsTheLine) {
  host.TypeKeys("Joe's BBS\r");
  EXPECT_EQ(ReadLines(1), std::vector<std::string>{"Joe's BBS"});
  EXPECT_EQ(host.ScreenRowTrimmed(1), "Joe's BBS");
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(ConsoleInputTest, SemicolonsStackTheRestOfTheLine) {
  struct Case {
    std::string typed;
    std::vector<std::string> lines;
  } cases[] = {
      {"P1;P2;P3\r", {"P1", "P2", "P3"}},
      {"A;;B\rX\r", {"A", "X", "B"}},  // the empty piece waits for typed input
      {";\rnext\r", {"", "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StartRun();
    StartLocalConsole();
    host.TypeKeys(c.typed);
    EXPECT_EQ(ReadLines(static_cast<int>(c.lines.size())), c.lines);
    EXPECT_FALSE(host.KeysPending());
    EXPECT_EQ(Input.CommandStack, "");
  }
}

TEST_F(ConsoleInputTest, StackedPieceEchoesWithoutWaiting) {
  host.TypeKeys("A;B\r");
  ReadLines(2);
  EXPECT_EQ(host.ScreenRowTrimmed(1), "A;B");
  EXPECT_EQ(host.ScreenRowTrimmed(2), "B");
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleInputTest, StackingCanBeSwitchedOff) {
  Input.CommandStackingEnabled = false;
  host.TypeKeys("A;B\r");
  EXPECT_EQ(ReadLines(1), std::vector<std::string>{"A;B"});
}

TEST_F(ConsoleInputTest, UnprintableKeysBecomeFullStops) {
  host.TypeKeys(std::string("a\tb\x7f\x02\xe9") + "\x1b" + "\r");
  EXPECT_EQ(ReadLines(1), std::vector<std::string>{"a\tb...."});
}

TEST_F(ConsoleInputTest, BackspaceEditsAndIsSilentOnAnEmptyLine) {
  host.TypeKeys("\b\bab\bc\r");
  EXPECT_EQ(ReadLines(1), std::vector<std::string>{"ac"});
  EXPECT_EQ(host.ScreenRowTrimmed(1), "ac");

  // The rubbed-out character goes from the screen, not only the cursor back over it.
  StartRun();
  StartLocalConsole();
  host.TypeKeys("ab\b\r");
  EXPECT_EQ(ReadLines(1), std::vector<std::string>{"a"});
  EXPECT_EQ(host.ScreenRowTrimmed(1), "a");

  StartRun();
  StartLocalConsole();
  ConsoleGotoXY(10, 5);
  host.TypeKeys("\b\r");
  EXPECT_EQ(ReadLines(1), std::vector<std::string>{""});
  EXPECT_EQ(WindowText(), "");  // no echo at all, only the line end
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(ConsoleInputTest, LineKeepsAtMost255Characters) {
  host.TypeKeys(std::string(300, 'x') + "\r");
  const std::vector<std::string> lines = ReadLines(1);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  // Every typed character was still echoed: 300 characters wrap onto a fourth row.
  EXPECT_EQ(host.ScreenRowTrimmed(4), std::string(60, 'x'));
}

TEST_F(ConsoleInputTest, ReadKeySkipsCtrlAAndCtrlNAndExtendedKeys) {
  host.TypeKeys("\x01\x0e");
  host.PressFunctionKey(1);
  host.TypeKeyCode(KeyCode(72, 0));  // cursor up
  host.TypeKeys("q");
  char key = 0;
  Run([&] { key = ConsoleReadKey(); });
  EXPECT_EQ(key, 'q');
  EXPECT_FALSE(host.KeysPending());
  EXPECT_TRUE(Keyboard.Empty());
}

TEST_F(ConsoleInputTest, WaitingGivesTheTimeSliceBackEveryHundredPasses) {
  host.PauseIdles(5);
  host.TypeKeys("k");
  Run([] { WaitForAnyKeySource(); });
  // Six idle calls, the last one bringing the key, which is read on the next pass.
  EXPECT_EQ(Interrupts.Count[0x28], 6u);
  EXPECT_EQ(Input.WaitPassCount, 601);
}

TEST_F(ConsoleInputTest, StatusOffLetsThePassCountWrap) {
  // With the status line on, the count starts again after 1001 passes...
  host.PauseIdles(20);
  host.TypeKeys("k");
  Run([] { WaitForAnyKeySource(); });
  EXPECT_EQ(Input.WaitPassCount, 101);  // idle 21 at pass 99 of the third round of 1001

  // ...without it the count wraps to -32768, and no time slice is given while negative.
  StartRun();
  StartLocalConsole();
  Door.StatusLineEnabled = false;
  host.PauseIdles(330);
  host.TypeKeys("k");
  Run([] { WaitForAnyKeySource(); });
  EXPECT_EQ(Interrupts.Count[0x28], 331u);
  EXPECT_EQ(Input.WaitPassCount, 401);  // 327 idles before the wrap, then 99, 199, 299, 399
}

TEST_F(ConsoleInputTest, TheTimeIsLookedAtOnTheFirstPassAndEvery1001After) {
  Door.TimeAllowed = 1;
  EXPECT_EQ(Run([] { ConsoleReadKey(); }), 0);
  EXPECT_FALSE(host.Stalled);
  // An idle call every 100 passes, 10 ms each: an update at least every 110 ms.
  EXPECT_GE(host.ElapsedMilliseconds(), 60'000u);
  EXPECT_LE(host.ElapsedMilliseconds(), 60'110u);
  EXPECT_EQ(WhereY(), 2);  // the one empty line

  // A wait that ends at its first pass still looks.
  StartRun();
  StartLocalConsole();
  Door.TimeAllowed = 1;
  host.Delay(60'000);
  Keyboard.Push(KeyCode(0, 'k'));
  bool returned = false;
  EXPECT_EQ(Run([&] {
              ConsoleReadKey();
              returned = true;
            }),
            0);
  EXPECT_FALSE(returned);
}

TEST_F(ConsoleInputTest, StatusOffNeverEndsTheCallOnTime) {
  Door.StatusLineEnabled = false;
  Door.TimeAllowed = 1;
  host.PauseIdles(18'000);  // three minutes
  host.TypeKeys("k");
  char key = 0;
  EXPECT_EQ(Run([&] { key = ConsoleReadKey(); }), 0);
  EXPECT_EQ(key, 'k');
  EXPECT_GT(host.ElapsedMilliseconds(), 180'000u);
  EXPECT_EQ(host.ScreenRowTrimmed(25), "");
}

TEST_F(ConsoleInputTest, BothSourcesInOnePassGiveTheSysopsKey) {
  FakeWire line;
  host.SetWire(1, &line);
  char key = 0;
  Run([&] {
    Door.LocalMode = false;
    OpenCallersLine(DriverKind::Fossil, 19200);
    line.Type("r");
    Keyboard.Push(KeyCode(0, 'l'));
    key = WaitForAnyKeySource();
  });
  EXPECT_EQ(key, 'l');
  EXPECT_TRUE(Input.LastKeyRemote);  // the port gave a key in this wait
  EXPECT_EQ(Input.WaitPassCount, 1);
  host.SetWire(1, nullptr);
}

TEST_F(ConsoleInputTest, KeyWaitingReadsNothing) {
  EXPECT_FALSE(ConsoleKeyWaiting());
  Keyboard.Push(KeyCode(0, 'z'));
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_FALSE(Keyboard.Empty());
}

}  // namespace
}  // namespace vek
