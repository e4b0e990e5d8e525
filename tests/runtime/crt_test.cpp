#include "runtime/crt.h"

#include "machine/keyboard.h"
#include "machine/video.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

class CrtTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    CrtInit();
  }
};

TEST_F(CrtTest, WritesWrapAndScrollInsideTheWindow) {
  for (int row = 1; row <= 25; ++row) {
    GotoXY(1, static_cast<uint8_t>(row));
    CrtWrite("outside");
  }
  Window(11, 3, 20, 5);
  TextColor(14);
  ClrScr();
  CrtWrite("0123456789abc");  // wraps at column 20
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  CrtWriteLine();
  CrtWriteLine("line 3");
  CrtWrite("scrolls");  // past the bottom: the window moves up one row
  EXPECT_EQ(host.ScreenRowTrimmed(3), "outside   abc");
  EXPECT_EQ(host.ScreenRowTrimmed(4), "outside   line 3");
  EXPECT_EQ(host.ScreenRowTrimmed(5), "outside   scrolls");
  EXPECT_EQ(host.ScreenRowTrimmed(6), "outside");
  EXPECT_EQ(host.AttrAt(11, 3), 0x0E);
  EXPECT_EQ(host.AttrAt(21, 3), 0x07);
}

TEST_F(CrtTest, WritingTheLastCellScrollsAtOnce) {
  Window(1, 1, 80, 24);
  GotoXY(80, 24);
  CrtWrite("X");
  EXPECT_EQ(host.CharAt(80, 23), 'X');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 24);
  EXPECT_EQ(host.ScreenRowTrimmed(25), "");  // the row below the window is untouched
}

TEST_F(CrtTest, ControlCharacters) {
  CrtWrite("abc\bX\rY\a");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "YbX");
  EXPECT_EQ(host.Beeps, 1);
  CrtWrite("\b\b\b\b");  // backspace stops at the window's left edge
  EXPECT_EQ(WhereX(), 1);
  CrtWrite("\n");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  CrtWrite("\t\x01");  // other control bytes are glyphs
  EXPECT_EQ(host.CharAt(1, 2), 9);
  EXPECT_EQ(host.CharAt(2, 2), 1);
}

TEST_F(CrtTest, ClearToEndOfLineAndCursorMoves) {
  CrtWrite("0123456789");
  GotoXY(4, 1);
  TextBackground(1);
  ClrEol();
  EXPECT_EQ(host.ScreenRowTrimmed(1), "012");
  EXPECT_EQ(host.AttrAt(80, 1), 0x17);
  GotoXY(81, 1);  // outside the window: ignored
  GotoXY(0, 1);
  EXPECT_EQ(WhereX(), 4);
  Window(5, 5, 10, 10);
  GotoXY(6, 6);
  EXPECT_EQ(Video.CursorColumn, 9);
  EXPECT_EQ(Video.CursorRow, 9);
  GotoXY(7, 1);
  EXPECT_EQ(WhereX(), 6);
}

TEST_F(CrtTest, ColoursAboveFifteenBlink) {
  TextBackground(3);
  TextColor(20);
  EXPECT_EQ(Crt.TextAttr, 0x80 | 0x30 | 0x04);
  TextColor(12 + 128);
  EXPECT_EQ(Crt.TextAttr, 0x80 | 0x30 | 0x0C);
  TextColor(2);
  EXPECT_EQ(Crt.TextAttr, 0x32);
}

TEST_F(CrtTest, ExtendedKeysGiveZeroThenTheScanCode) {
  EXPECT_FALSE(KeyPressed());
  Keyboard.Push(KeyCode(59, 0));
  Keyboard.Push(KeyCode(30, 'a'));
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 59);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
}

TEST_F(CrtTest, ReadLineEchoesEditsAndIgnoresWhatIsNoText) {
  host.TypeKeys("ax");
  host.TypeKeyCode(KeyCode(59, 0));  // F1
  host.TypeKeys(
      "\b\b\b\x01\x1b"
      "b\r");
  String255 line;
  Run([&] { line = CrtReadLine(); });
  EXPECT_EQ(line, "b");
  EXPECT_EQ(host.ScreenText(), "b");
  EXPECT_EQ(WhereY(), 2);
  EXPECT_FALSE(host.KeysPending());
}

TEST_F(CrtTest, DelayMovesTheClockWithoutSleeping) {
  Delay(2000);
  EXPECT_EQ(host.ElapsedMilliseconds(), 2000u);
}

TEST_F(CrtTest, VideoModeThroughTheBios) {
  EXPECT_EQ(GetVideoMode(), 3);
  CrtWrite("x");
  SetVideoMode(7);
  EXPECT_EQ(GetVideoMode(), 7);
  EXPECT_EQ(host.ScreenText(), "");
}

}  // namespace
}  // namespace vek
