#include "door/console/status_line.h"

#include <string>

#include "door/console/input.h"
#include "door/console/output.h"
#include "machine/video.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

constexpr int kStatusRow = 25;
constexpr uint8_t kStatusAttr = 0x17;  // light grey on blue, the start-up's status colours

class StatusLineTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
    StatusLine.StatusRedrawPending = true;
    Door.TimeAllowed = 30;
  }

  int Update() {
    return Run([] { UpdateStatusLine(); });
  }
  std::string StatusRow() const { return host.ScreenRowTrimmed(kStatusRow); }
  std::string TimeShown() const { return host.ScreenRow(kStatusRow).substr(73); }
};

TEST_F(StatusLineTest, ShowsNameTitleAndTimeInTheStatusColours) {
  Door.UserFirstName = "JOHN";
  Door.UserLastName = "SMITH";
  EXPECT_EQ(Update(), 0);
  // Node 1 gives a 31-character title, starting at column 25.
  EXPECT_EQ(host.ScreenRow(kStatusRow), "JOHN SMITH              Vek-BBS - Version 2.00 - Node 1" +
                                            std::string(18, ' ') + "29:60  ");
  EXPECT_EQ(host.ScreenRow(kStatusRow).find("Vek-BBS"), 24u);
  for (const int column : {1, 25, 74, 80}) EXPECT_EQ(host.AttrAt(column, kStatusRow), kStatusAttr);
  EXPECT_FALSE(StatusLine.StatusRedrawPending);
}

TEST_F(StatusLineTest, SecondsCountDownFromSixtyAtEachWholeMinute) {
  const struct {
    uint32_t ElapsedMs;
    const char* Shown;
  } kCases[] = {
      {0, "29:60  "},      {1'000, "29:59  "},  {51'000, "29:09  "},    {59'999, "29:01  "},
      {60'000, "28:60  "}, {61'000, "28:59  "}, {1'741'000, "0:59   "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Shown);
    host.SetClock(1995, 3, 7, 12, 0, 0);
    host.Delay(c.ElapsedMs);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(TimeShown(), c.Shown);
  }
}

TEST_F(StatusLineTest, TheMainTextKeepsItsCursorColoursAndWindow) {
  ConsoleSetColor(14, 2);
  ConsoleGotoXY(10, 5);
  Update();
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(Crt.TextAttr, 0x2E);
  EXPECT_FALSE(Video.CursorHidden());
  // Output that scrolls the window leaves the status row where it is.
  const std::string status = host.ScreenRow(kStatusRow);
  for (int i = 0; i < 40; ++i) ConsoleWriteLine("line " + std::to_string(i));
  EXPECT_EQ(host.ScreenRowTrimmed(24), "");
  EXPECT_EQ(host.ScreenRowTrimmed(23), "line 39");
  EXPECT_EQ(host.ScreenRow(kStatusRow), status);
}

TEST_F(StatusLineTest, NameAndTitleAreDrawnOnlyWhenDue) {
  Update();
  GotoXY(1, 1);
  Window(1, 1, 80, 25);
  GotoXY(1, kStatusRow);
  CrtWrite("scribble");
  Window(1, 1, 80, 24);
  host.Delay(1'000);
  Update();
  EXPECT_EQ(host.ScreenRow(kStatusRow).substr(0, 8), "scribble");
  EXPECT_EQ(TimeShown(), "29:59  ");
}

TEST_F(StatusLineTest, MonochromeDrawsInTheCurrentColours) {
  Door.LocalColor = false;
  Crt.TextAttr = 0x07;
  Update();
  EXPECT_EQ(host.AttrAt(74, kStatusRow), 0x07);
}

TEST_F(StatusLineTest, LocalScreenOffLeavesTheCursorHidden) {
  Door.LocalScreenOff = true;
  Update();
  EXPECT_TRUE(Video.CursorHidden());
  EXPECT_EQ(TimeShown(), "29:60  ");
}

TEST_F(StatusLineTest, ATimeReachingTheLastColumnNeverScrollsTheScreen) {
  Door.TimeAllowed = 10000;
  ConsoleWriteLine("top");
  Update();
  EXPECT_EQ(TimeShown(), "9999:60");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "top");
  EXPECT_EQ(host.AttrAt(80, kStatusRow), kStatusAttr);
}

TEST_F(StatusLineTest, EndsTheCallWhenLessThanAMinuteIsLeft) {
  const struct {
    int16_t Allowed, Adjust;
    uint32_t ElapsedMs;
    bool Ends;
  } kCases[] = {
      {1, 0, 59'000, false}, {1, 0, 60'000, true}, {30, -25, 299'000, false},
      {30, -30, 0, true},    {0, 0, 0, true},      {-5, 10, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.Allowed << " " << c.Adjust << " " << c.ElapsedMs);
    StartRun();
    StartLocalConsole();
    StatusLine.StatusRedrawPending = false;  // only the time is due
    Door.TimeAllowed = c.Allowed;
    Door.TimeAdjust = c.Adjust;
    host.SetClock(1995, 3, 7, 12, 0, 0);
    host.Delay(c.ElapsedMs);
    ConsoleGotoXY(5, 3);
    bool returned = false;
    EXPECT_EQ(Run([&] {
                UpdateStatusLine();
                returned = true;
              }),
              0);
    EXPECT_EQ(returned, !c.Ends);
    if (!c.Ends) continue;
    // One empty line under the main text, in its colours, and the time left alone.
    EXPECT_EQ(WhereY(), 4);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(Crt.TextAttr, 0x07);
    EXPECT_EQ(host.ScreenRowTrimmed(kStatusRow), "");
    EXPECT_FALSE(Video.CursorHidden());
  }
}

TEST_F(StatusLineTest, HelpLineTakesTheRowAndTheSecondF1BringsTheNameBack) {
  Door.UserFirstName = "ANN";
  Door.UserLastName = "LEE";
  const std::string help =
      " F1=Help Toggel \xB3 F2=Chat \xB3 F7=+5Min \xB3 F8=-5Min \xB3 F10=Eject \xB3";
  ASSERT_EQ(help.size(), 61u);
  ConsoleGotoXY(7, 8);
  Run([] {
    UpdateStatusLine();
    ToggleStatusLine();
  });
  EXPECT_EQ(StatusRow(), help);
  EXPECT_TRUE(StatusLine.HelpLineShown);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 8);
  host.Delay(2'000);
  Update();  // the time goes on beside the help line
  EXPECT_EQ(StatusRow(), help + std::string(12, ' ') + "29:58");

  Run([] { ToggleStatusLine(); });
  EXPECT_EQ(StatusRow(), help);  // drawn once more
  EXPECT_FALSE(StatusLine.HelpLineShown);
  EXPECT_TRUE(StatusLine.StatusRedrawPending);
  Update();
  EXPECT_EQ(StatusRow().substr(0, 8), "ANN LEE ");
  EXPECT_NE(StatusRow().find("Node 1"), std::string::npos);
}

}  // namespace
}  // namespace vek
