// The video BIOS's teletype output (interrupt 10h, AH = 0Eh): how a program without the run
// time's console, or the host, writes a line on the local screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/test/test_host.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/video.h"

namespace vek {
namespace {

class TeletypeTest : public testing::Test {
 protected:
  void SetUp() override { StartRun(); }

  static void Teletype(std::string_view text) {
    for (const char c : text) {
      Registers r;
      r.SetAH(0x0E);
      r.SetAL(static_cast<uint8_t>(c));
      Intr(0x10, r);
    }
  }
  static void PlaceCursor(uint8_t column, uint8_t row) {
    Registers r;
    r.SetAH(0x02);
    r.SetDL(column);
    r.SetDH(row);
    Intr(0x10, r);
  }

  TestHost host;
};

TEST_F(TeletypeTest, WritesAtTheCursorKeepingTheCellsAttribute) {
  Video.Cells[3][5].Attr = 0x1E;
  PlaceCursor(4, 3);
  Teletype("ab\bc\rd\n");
  EXPECT_EQ(host.ScreenRowTrimmed(4), "d   ac");
  EXPECT_EQ(host.AttrAt(6, 4), 0x1E);  // 'c' over 'b' in the yellow-on-blue cell
  EXPECT_EQ(Video.CursorColumn, 1);
  EXPECT_EQ(Video.CursorRow, 4);
  Teletype("\a");
  EXPECT_EQ(host.Beeps, 1);
  PlaceCursor(0, 0);
  Teletype("\b");
  EXPECT_EQ(Video.CursorColumn, 0) << "no step left of the first column";
}

// The whole screen is the window: the last column wraps, the bottom row scrolls everything,
// status row included, and the new row takes the attribute under the cursor.
TEST_F(TeletypeTest, WrapsAtTheLastColumnAndScrollsTheWholeScreen) {
  PlaceCursor(0, 0);
  Teletype("top");
  Video.Cells[24][78].Attr = 0x4F;
  PlaceCursor(78, 24);
  Teletype("xyz");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "");
  EXPECT_EQ(host.ScreenRowTrimmed(24), std::string(78, ' ') + "xy");
  EXPECT_EQ(host.ScreenRowTrimmed(25), "z");
  EXPECT_EQ(host.AttrAt(1, 25), 0x07);
  Teletype("\n");
  EXPECT_EQ(host.ScreenRowTrimmed(24), "z");
  EXPECT_EQ(host.AttrAt(1, 25), 0x07);
  Video.Cells[24][1].Attr = 0x4F;
  Teletype("\n");
  EXPECT_EQ(host.AttrAt(1, 25), 0x4F);
}

}  // namespace
}  // namespace vek
