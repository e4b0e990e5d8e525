#include "door/console/text_display.h"

#include <string>

#include <filesystem>
#include <vector>

#include "door/comm/port.h"
#include "machine/keyboard.h"
#include "tests/support/comm_line.h"
#include "tests/support/door_run.h"
#include "tests/support/fake_wire.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class TextDisplayTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
    Door.DisplayMode = kDisplayPlain;
    dir.Enter();
  }

  void Show(std::string_view name) {
    Run([&] { ShowTextFile(name); });
  }

  bool ScreenHas(std::string_view text) const {
    return host.ScreenText().find(text) != std::string::npos;
  }

  static constexpr std::string_view kPrompt = "       [C]ontinue,[S]top,[N]on-stop ? ";

  ScratchDir dir;
};

TEST_F(TextDisplayTest, TwentyThreeLinesShowWithoutAPrompt) {
  dir.WriteFile("NEWS.TXT", Lines(23));
  Show("NEWS.TXT");
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(host.ScreenRowTrimmed(1), "line 1");
  EXPECT_EQ(host.ScreenRowTrimmed(23), "line 23");
  EXPECT_FALSE(ScreenHas("ontinue"));
  EXPECT_FALSE(Door.LocalAnsiActive);
}

TEST_F(TextDisplayTest, PromptComesAfterTwentyThreeLineFeedsAndTheNextPageStartsInColumnEight) {
  dir.WriteFile("NEWS.TXT", Lines(30));
  host.TypeKeys("c");
  Show("NEWS.TXT");
  EXPECT_FALSE(host.KeysPending());
  // The next page began over the prompt, in column 8, and has scrolled up since.
  EXPECT_EQ(host.ScreenRowTrimmed(17), "       line 24");
  EXPECT_EQ(host.ScreenRowTrimmed(23), "line 30");
  EXPECT_EQ(Door.CurrentForeground, 7);  // back to the default colour at the end
}

TEST_F(TextDisplayTest, PromptTextAndColours) {
  dir.WriteFile("NEWS.TXT", Lines(30));
  host.PauseIdles(1000);  // look at the prompt before answering: the program stalls
  host.StallLimit = 10;
  Show("NEWS.TXT");
  ASSERT_TRUE(host.Stalled);
  EXPECT_EQ(host.ScreenRow(24).substr(0, kPrompt.size()), kPrompt);
  EXPECT_EQ(host.AttrAt(8, 24), 0x03);  // cyan bracket
  EXPECT_EQ(host.AttrAt(9, 24), 0x0E);  // yellow letter
  EXPECT_EQ(WhereX(), 39);
  EXPECT_EQ(Door.CurrentForeground, 15);
}

TEST_F(TextDisplayTest, StopEndsTheDisplayAndNonStopSkipsFurtherPrompts) {
  dir.WriteFile("LONG.TXT", Lines(100));
  host.TypeKeys("s");
  Door.CurrentForeground = 5;
  Show("LONG.TXT");
  EXPECT_FALSE(ScreenHas("line 24"));
  EXPECT_EQ(Door.CurrentForeground, 7);

  StartRun();
  StartLocalConsole();
  host.TypeKeys("N");
  Show("LONG.TXT");
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(host.ScreenRowTrimmed(23), "line 100");
}

TEST_F(TextDisplayTest, CtrlCAbortsAtOnceAndKeepsTheColour) {
  dir.WriteFile("LONG.TXT", Lines(10));
  Keyboard.Push(KeyCode(0, 3));  // typed before the first character
  Door.CurrentForeground = 12;
  Show("LONG.TXT");
  EXPECT_EQ(WindowText(), "");  // only the line end
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(Door.CurrentForeground, 12);
  EXPECT_FALSE(Door.LocalAnsiActive);

  StartRun();
  StartLocalConsole();
  Keyboard.Push(KeyCode(0, 11));  // Ctrl-K
  Show("LONG.TXT");
  EXPECT_EQ(WindowText(), "");
}

// The caller's Ctrl-C stops the listing at once: what is queued for the caller's line and not
// yet sent must never reach it. The FOSSIL queues what the line has not taken; the door's own
// UART driver waits for the chip before each byte, so little queues there.
TEST_F(TextDisplayTest, AbortOfARemoteListingDropsWhatTheCallerHasNotReceived) {
  dir.WriteFile("LONG.TXT", Lines(100));
  FakeWire wire;
  host.SetWire(1, &wire);
  Door.LocalMode = false;
  OpenCallersLine(DriverKind::Fossil, 19200);
  const int purges_before = wire.TransmitPurges;
  wire.Room = 0;  // the caller's line is slow: everything waits in the queue
  wire.OnReceive = [&](FakeWire& far) {
    if (host.ScreenRowTrimmed(12) == "line 12" && far.Incoming.empty()) far.Type("\x03");
  };
  Show("LONG.TXT");
  wire.OnReceive = nullptr;
  EXPECT_EQ(host.ScreenRowTrimmed(13), "");  // stopped at once
  EXPECT_EQ(wire.TransmitPurges, purges_before + 1);
  wire.Room = FakeWire::kUnlimited;
  CommDrainOutput();
  EXPECT_EQ(wire.Sent, "\r\n");  // only the line end after the abort
  host.SetWire(1, nullptr);
}

TEST_F(TextDisplayTest, CtrlSPausesUntilTheNextKey) {
  dir.WriteFile("LONG.TXT", "ab");
  Keyboard.Push(KeyCode(0, 19));
  host.TypeKeys(
      "\x13"
      "x");  // a second Ctrl-S keeps pausing; then any key goes on
  Show("LONG.TXT");
  EXPECT_FALSE(host.KeysPending());
  EXPECT_EQ(host.ScreenRowTrimmed(1), "ab");
}

TEST_F(TextDisplayTest, CtrlSThenCtrlCAborts) {
  dir.WriteFile("LONG.TXT", "abc");
  Keyboard.Push(KeyCode(0, 19));
  host.TypeKeys("\x03");
  Show("LONG.TXT");
  EXPECT_EQ(WindowText(), "");
}

TEST_F(TextDisplayTest, NothingAfterTheEndMarkIsShown) {
  dir.WriteFile("EOF.TXT", "seen\x1Anever");
  Show("EOF.TXT");
  EXPECT_EQ(host.ScreenText(), "seen");
}

TEST_F(TextDisplayTest, MissingFileIsNamedAsGiven) {
  Door.CurrentForeground = 4;
  Show("NEWS");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "File NEWS missing - please inform sysop");
  EXPECT_EQ(Door.CurrentForeground, 4);
  StartRun();
  StartLocalConsole();
  Show("");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "File  missing - please inform sysop");
}

TEST_F(TextDisplayTest, ExtensionSearchFollowsTheDisplayMode) {
  struct Case {
    uint8_t mode;
    std::vector<std::string> present;
    std::string shown;
    bool pages;
  } cases[] = {
      {3, {"NEWS.ANS", "NEWS.ASC", "NEWS"}, "NEWS.ANS", false},
      {3, {"NEWS.ASC", "NEWS"}, "NEWS.ASC", false},
      {3, {"NEWS", "NEWS.MUS"}, "NEWS", true},
      {5, {"NEWS.MUS", "NEWS.ASC"}, "NEWS.MUS", true},
      {5, {"NEWS.ASC", "NEWS"}, "NEWS.ASC", false},
      {4, {"NEWS.ANS", "NEWS.MUS"}, "NEWS.MUS", true},
      {1, {"NEWS.ANS", "NEWS"}, "NEWS", true},
      {0, {"NEWS.ANS", "NEWS"}, "NEWS", true},
      {2, {"NEWS.ANS"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " shows " << c.shown);
    StartRun();
    StartLocalConsole();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
      std::filesystem::remove(entry.path());
    for (const std::string& file : c.present) {
      std::string text;
      for (int i = 1; i <= 30; ++i) text += file + " " + std::to_string(i) + "\r\n";
      dir.WriteFile(file, text);
    }
    Door.DisplayMode = static_cast<DisplayMode>(c.mode);
    host.TypeKeys("s");
    Show("NEWS");
    if (c.shown.empty()) {
      EXPECT_EQ(host.ScreenRowTrimmed(1), "File NEWS missing - please inform sysop");
      host.ForgetKeys();
      continue;
    }
    EXPECT_EQ(host.ScreenRowTrimmed(1).substr(0, c.shown.size() + 1), c.shown + " ");
    EXPECT_EQ(host.KeysPending(), !c.pages);  // only a paging display takes the "s"
    host.ForgetKeys();
  }
}

TEST_F(TextDisplayTest, FullStopInADirectoryNameStopsTheSearch) {
  std::filesystem::create_directory(dir.Path("BBS.DIR"));
  dir.WriteFile("BBS.DIR/NEWS.ANS", "ansi");
  Door.DisplayMode = kDisplayAnsi;
  Show("BBS.DIR\\NEWS");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "File BBS.DIR\\NEWS missing - please inform sysop");
}

TEST_F(TextDisplayTest, DirectoryIsNoTextFile) {
  std::filesystem::create_directory(dir.Path("SUB"));
  EXPECT_FALSE(TextFileExists("SUB"));
  dir.WriteFile("SUB/A.TXT", "");
  EXPECT_TRUE(TextFileExists("sub\\a.txt"));
}

}  // namespace
}  // namespace vek
