#include "door/console/status_line.h"

#include <array>
#include <string>
#include <string_view>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/exit/exit_handlers.h"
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

// The whole local screen, to be compared cell by cell.
using Screen = std::array<std::array<VideoCell, VideoMemory::kColumns>, VideoMemory::kRows>;

Screen TakeScreen() {
  Screen screen;
  for (int row = 0; row < VideoMemory::kRows; ++row)
    for (int column = 0; column < VideoMemory::kColumns; ++column)
      screen[row][column] = Video.Cells[row][column];
  return screen;
}

void Put(Screen& screen, int column, int row, std::string_view text, uint8_t attr) {
  for (const char c : text)
    screen[row - 1][column++ - 1] = VideoCell{static_cast<uint8_t>(c), attr};
}

void ScrollUp(Screen& screen, uint8_t attr) {
  for (int row = 0; row + 1 < VideoMemory::kRows; ++row) screen[row] = screen[row + 1];
  screen.back().fill(VideoCell{' ', attr});
}

// Row by row, the characters and then the attributes in hexadecimal, so a failure shows the
// row and where in it the screens part.
void ExpectScreen(const Screen& expected) {
  const Screen shown = TakeScreen();
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int row = 0; row < VideoMemory::kRows; ++row) {
    std::string want_text, shown_text, want_attrs, shown_attrs;
    for (int column = 0; column < VideoMemory::kColumns; ++column) {
      want_text += static_cast<char>(expected[row][column].Char);
      shown_text += static_cast<char>(shown[row][column].Char);
      for (const auto& [cell, attrs] : {std::pair{expected[row][column], &want_attrs},
                                        std::pair{shown[row][column], &shown_attrs}}) {
        *attrs += kHex[cell.Attr >> 4];
        *attrs += kHex[cell.Attr & 15];
      }
    }
    EXPECT_EQ(shown_text, want_text) << "row " << row + 1;
    EXPECT_EQ(shown_attrs, want_attrs) << "attributes of row " << row + 1;
  }
}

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
    // One empty line at the corner of the whole-screen window, in the status colours, and
    // the time left alone.
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(Crt.TextAttr, kStatusAttr);
    EXPECT_EQ(host.ScreenRowTrimmed(kStatusRow), "");
    EXPECT_FALSE(Video.CursorHidden());
  }
}

// At time-up nothing of the main text is put back: the empty line and the exit text go where
// the status row left the cursor, in the status colours, with the whole screen as the window.
TEST_F(StatusLineTest, TheTimeUpScreenCellByCell) {
  constexpr uint8_t kMainAttr = 0x2E;  // yellow on green
  const std::string exit_text = "Normal Termination";
  const std::string name = "JOE CALLER";
  const std::string title = "Vek-BBS - Version 2.00 - Node 1";
  for (const bool redraw : {false, true}) {
    SCOPED_TRACE(redraw ? "name and title due" : "only the time due");
    StartRun();
    StartLocalConsole();
    Door.TimeAllowed = 1;
    StatusLine.StatusRedrawPending = true;
    host.SetClock(1995, 3, 7, 12, 0, 0);
    ConsoleSetColor(14, 2);
    for (uint8_t row = 1; row <= 24; ++row) {
      ConsoleGotoXY(1, row);
      ConsoleWrite("main text of row " + std::to_string(row));
    }
    ConsoleGotoXY(5, 3);
    ASSERT_EQ(Update(), 0);
    ASSERT_EQ(TimeShown(), "0:60   ");
    ASSERT_EQ(host.AttrAt(1, 2), kMainAttr);
    StatusLine.StatusRedrawPending = redraw;
    host.Delay(60'000);

    Screen expected = TakeScreen();
    uint8_t cursor_row = 3;
    if (!redraw) {
      // The window's corner, row 1, takes the line end; the exit text lands on row 2.
      Put(expected, 1, 2, exit_text, kStatusAttr);
    } else {
      // The name and title drawn afresh (the time with them cleared away), then the line end
      // right after the title scrolls the whole screen, status row and all, and so does the
      // exit text's own.
      expected.back().fill(VideoCell{' ', kStatusAttr});
      Put(expected, 1, kStatusRow, name, kStatusAttr);
      Put(expected, 25, kStatusRow, title, kStatusAttr);
      ScrollUp(expected, kStatusAttr);
      Put(expected, 1, kStatusRow, exit_text, kStatusAttr);
      ScrollUp(expected, kStatusAttr);
      cursor_row = kStatusRow;
    }
    EXPECT_EQ(Run([] {
                InstallDoorExitHandler();
                UpdateStatusLine();
              }),
              0);
    ExpectScreen(expected);
    EXPECT_EQ(Video.CursorColumn, 0);
    EXPECT_EQ(Video.CursorRow, cursor_row - 1);
    EXPECT_FALSE(Video.CursorHidden());
    EXPECT_EQ(Crt.TextAttr, kStatusAttr);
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
