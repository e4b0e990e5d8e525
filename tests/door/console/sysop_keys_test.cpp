#include "door/console/sysop_keys.h"

#include <string>
#include <vector>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "machine/keyboard.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

constexpr int kStatusRow = 25;
constexpr std::string_view kEjectNotice =
    "The SYSOP has terminated the game and is returning you to the BBS!";

class SysopKeysTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
    Door.TimeAllowed = 30;
    StatusLine.StatusRedrawPending = true;
  }

  // Reads `count` keys; after each, what the status row shows.
  std::vector<std::string> ReadKeysWithStatus(int count, int* exit_code = nullptr) {
    std::vector<std::string> rows;
    const int code = Run([&] {
      for (int i = 0; i < count; ++i) {
        ConsoleReadKey();
        rows.push_back(host.ScreenRowTrimmed(kStatusRow));
      }
    });
    if (exit_code != nullptr) *exit_code = code;
    return rows;
  }
  std::string TimeShown() const { return host.ScreenRow(kStatusRow).substr(73); }
};

TEST_F(SysopKeysTest, F7AddsFiveMinutesAtEachPressShownAtTheNextUpdate) {
  for (int i = 0; i < 3; ++i) {
    host.PressFunctionKey(7);
    host.TypeKeys("k");
  }
  host.TypeKeys("k");
  std::vector<std::string> times;
  Run([&] {
    for (int i = 0; i < 4; ++i) {
      ConsoleReadKey();
      times.push_back(host.ScreenRow(kStatusRow).substr(73));
    }
  });
  // Each wait's status update comes first; the F7 of that wait shows at the next.
  EXPECT_EQ(times, (std::vector<std::string>{"29:60  ", "34:60  ", "39:60  ", "44:60  "}));
  EXPECT_EQ(Door.TimeAdjust, 15);
}

TEST_F(SysopKeysTest, F8EndsTheCallAtTheNextUpdateNotAtOnce) {
  for (int i = 0; i < 6; ++i) host.PressFunctionKey(8);
  host.TypeKeys("xy");
  std::vector<char> keys;
  EXPECT_EQ(Run([&] {
              for (;;) keys.push_back(ConsoleReadKey());
            }),
            0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(Door.TimeAdjust, -30);
  // The wait that took the keys goes on to x; the next one's update ends the call.
  EXPECT_EQ(keys, std::vector<char>{'x'});
  EXPECT_TRUE(host.KeysPending());
}

TEST_F(SysopKeysTest, F1ShowsTheHelpLineAndTheSecondBringsTheNameBack) {
  host.PressFunctionKey(1);
  host.TypeKeys("a");
  host.PressFunctionKey(1);
  host.TypeKeys("bc");
  const std::vector<std::string> rows = ReadKeysWithStatus(3);
  const std::string help =
      " F1=Help Toggel \xB3 F2=Chat \xB3 F7=+5Min \xB3 F8=-5Min \xB3 F10=Eject \xB3";
  const std::string name = "JOE CALLER              Vek-BBS - Version 2.00 - Node 1";
  const std::string time = std::string(18, ' ') + "29:60";
  EXPECT_EQ(rows, (std::vector<std::string>{help, help, name + time}));
}

TEST_F(SysopKeysTest, FreeAndOtherExtendedKeysDoNothing) {
  for (const uint8_t scan : {61, 62, 63, 64, 67, 72, 75, 0x85, 0x86, 0x54, 0x68, 1})
    host.TypeKeyCode(KeyCode(scan, 0));
  host.TypeKeys("q");
  int code = -1;
  const std::vector<std::string> rows = ReadKeysWithStatus(1, &code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(host.KeysPending());
  EXPECT_EQ(Door.TimeAdjust, 0);
  EXPECT_FALSE(StatusLine.HelpLineShown);
  EXPECT_FALSE(Door.InChat);
  EXPECT_EQ(WindowText(), "");
}

TEST_F(SysopKeysTest, F10ShowsTheNoticeAndEndsTheDoor) {
  ConsoleWrite("menu");
  host.PressFunctionKey(10);
  host.TypeKeys("x");
  int code = -1;
  EXPECT_EQ(ReadKeysWithStatus(1, &code).size(), 0u);  // the wait never returns
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(host.ScreenRowTrimmed(1), "menu");
  EXPECT_EQ(host.ScreenRowTrimmed(2), "");
  EXPECT_EQ(host.ScreenRowTrimmed(3), kEjectNotice);
  EXPECT_EQ(host.AttrAt(1, 3), 0x0F);  // white on black
  // The key's idle call, the two time slices given up and the pause (and the few
  // microseconds each poll of the wait costs the virtual clock).
  EXPECT_NEAR(static_cast<double>(host.ElapsedMilliseconds()), 10 + 2 * 10 + 500, 5);
}

TEST_F(SysopKeysTest, F2GivesCodeThreeToTheWaitingPrompt) {
  host.TypeKeys("ab");
  host.PressFunctionKey(2);
  host.TypeKeys(
      "hi\x1b"
      "c\r");
  String255 line;
  EXPECT_EQ(Run([&] { line = ConsoleReadLine(); }), 0);
  EXPECT_EQ(line, "ab.c");
  EXPECT_FALSE(Door.InChat);
  // The chat's rows are cleared behind it and the line goes on where the chat left the
  // cursor, at the bottom of the window, which its line end scrolls.
  EXPECT_EQ(WindowText(), std::string(22, '\n') + ".c");
}

TEST_F(SysopKeysTest, InsideAChatF2IsIgnoredAndTheOtherKeysWork) {
  host.PressFunctionKey(2);
  host.TypeKeys("x");
  host.PressFunctionKey(2);
  host.PressFunctionKey(7);
  host.PressFunctionKey(1);
  host.TypeKeys("y");
  host.StallLimit = 50;  // ends the run inside the chat, so its rows can be read
  Run([] { ConsoleReadKey(); });
  EXPECT_TRUE(host.Stalled);
  EXPECT_TRUE(Door.InChat);
  EXPECT_EQ(Door.TimeAdjust, 5);
  EXPECT_TRUE(StatusLine.HelpLineShown);
  EXPECT_EQ(host.ScreenRowTrimmed(19), " The SYSOP wants to chat with you.       [ESC] to exit.");
  EXPECT_EQ(host.ScreenRowTrimmed(20), "\xAFxy");
  EXPECT_EQ(host.ScreenRowTrimmed(21), "");
}

TEST_F(SysopKeysTest, F10InsideAChatEndsTheDoor) {
  host.PressFunctionKey(2);
  host.TypeKeys("x");
  host.PressFunctionKey(10);
  EXPECT_EQ(Run([] { ConsoleReadKey(); }), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_NE(host.ScreenText().find(kEjectNotice), std::string::npos);
}

}  // namespace
}  // namespace vek
