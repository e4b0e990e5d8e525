#include "door/console/output.h"

#include "tests/support/door_run.h"

namespace vek {
namespace {

class ConsoleOutputTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
  }
};

TEST_F(ConsoleOutputTest, ColourChangesFollowTheCurrentColours) {
  ConsoleSetForeground(14);
  ConsoleWrite("Y");
  EXPECT_EQ(host.AttrAt(1, 1), 0x0E);
  EXPECT_EQ(Door.CurrentForeground, 14);

  ConsoleSetColor(20, 1);  // blinking red on blue
  ConsoleWrite("B");
  EXPECT_EQ(host.AttrAt(2, 1), 0x80 | 0x10 | 0x04);
  EXPECT_EQ(Door.CurrentForeground, 20);
  EXPECT_EQ(Door.CurrentBackground, 1);
  EXPECT_EQ(Door.LocalForeground, 20);
  EXPECT_EQ(Door.LocalBackground, 1);
}

TEST_F(ConsoleOutputTest, OutOfRangeAndUnchangedColoursAreIgnored) {
  Crt.TextAttr = 0x4F;  // not what the door believes: a call that acts would change it
  ConsoleSetForeground(7);
  ConsoleSetForeground(40);
  ConsoleSetBackground(9);
  ConsoleSetColor(32, 0);
  ConsoleSetColor(7, 8);
  ConsoleSetColor(7, 0);
  EXPECT_EQ(Crt.TextAttr, 0x4F);
  EXPECT_EQ(Door.CurrentForeground, 7);
  EXPECT_EQ(Door.CurrentBackground, 0);
}

TEST_F(ConsoleOutputTest, MonochromeScreenOnlyRemembersTheColour) {
  Door.LocalColor = false;
  ConsoleSetColor(14, 1);
  EXPECT_EQ(Crt.TextAttr, 0x07);
  EXPECT_EQ(Door.LocalForeground, 14);
  EXPECT_EQ(Door.LocalBackground, 1);
  EXPECT_EQ(Door.CurrentForeground, 14);
}

TEST_F(ConsoleOutputTest, LocalScreenOffShowsOnlyTheNoticeInStatusColours) {
  Door.LocalScreenOff = true;
  ConsoleWrite("hidden");
  ConsoleClearScreen();
  EXPECT_EQ(host.ScreenText(),
            "\n\n\n\n\n\n\n\n\n                            Vek-BBS - Version 2.00\n\n"
            "                         Local screen mode turned off.");
  EXPECT_EQ(host.AttrAt(29, 10), 0x17);  // status colours: light grey on blue
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);

  ConsoleSetForeground(14);  // the caller's colour changes, the local one does not
  EXPECT_EQ(Door.LocalForeground, 7);
  ConsoleWrite("abc");
  ConsoleWriteChar('d');
  EXPECT_EQ(WhereX(), 5);
  ConsoleWriteLine("efg");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(host.ScreenRowTrimmed(1), "");
  EXPECT_EQ(host.ScreenRowTrimmed(2), "");
}

TEST_F(ConsoleOutputTest, LocalScreenOffCursorStaysAtTheWindowEdge) {
  Door.LocalScreenOff = true;
  ConsoleGotoXY(75, 3);
  ConsoleWrite("0123456789");
  EXPECT_EQ(WhereX(), 75);
  ConsoleWrite("12345");
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(ConsoleOutputTest, WritesClearsAndPlacesTheCursor) {
  ConsoleWriteLine("first");
  ConsoleWrite("second");
  ConsoleGotoXY(3, 1);
  ConsoleClearToEol();
  ConsoleGotoXY(5, 12);
  ConsoleWriteChar('x');
  EXPECT_EQ(host.ScreenRowTrimmed(1), "fi");
  EXPECT_EQ(host.ScreenRowTrimmed(2), "second");
  EXPECT_EQ(host.CharAt(5, 12), 'x');
  ConsoleClearScreen();
  EXPECT_EQ(host.ScreenText(), "");
}

}  // namespace
}  // namespace vek
