#include "install/text_window.h"

#include <algorithm>
#include <vector>

#include "machine/video.h"
#include "runtime/crt.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

class TextWindowTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    CrtInit();
    WindowKitInit();
    // Something under the windows that a close must give back.
    for (int row = 1; row <= 25; ++row)
      for (VideoCell& cell : Video.Cells[row - 1])
        cell = VideoCell{static_cast<uint8_t>('a' + row % 26), static_cast<uint8_t>(row % 16)};
    GotoXY(7, 3);
    TextColor(14);
  }

  static std::vector<VideoCell> Screen() {
    return {&Video.Cells[0][0], &Video.Cells[0][0] + 25 * 80};
  }
};

constexpr uint8_t kWhiteOnBlue = 0x1F;

TEST_F(TextWindowTest, OpensAFramedInteriorAsTheCurrentWindow) {
  OpenWindow(5, 20, 15, 44, kWhiteOnBlue, 0x1E);
  EXPECT_EQ(host.CharAt(20, 5), 0xDA);
  EXPECT_EQ(host.CharAt(63, 5), 0xBF);
  EXPECT_EQ(host.CharAt(20, 19), 0xC0);
  EXPECT_EQ(host.CharAt(63, 19), 0xD9);
  EXPECT_EQ(host.CharAt(40, 5), 0xC4);
  EXPECT_EQ(host.CharAt(40, 19), 0xC4);
  EXPECT_EQ(host.CharAt(20, 12), 0xB3);
  EXPECT_EQ(host.CharAt(63, 12), 0xB3);
  EXPECT_EQ(host.AttrAt(20, 5), 0x1E);
  EXPECT_EQ(host.AttrAt(63, 19), 0x1E);
  for (int row = 6; row <= 18; ++row) {
    for (int column = 21; column <= 62; ++column) {
      ASSERT_EQ(host.CharAt(column, row), ' ') << column << "," << row;
      ASSERT_EQ(host.AttrAt(column, row), kWhiteOnBlue) << column << "," << row;
    }
  }
  EXPECT_EQ(host.CharAt(19, 5), 'f');  // nothing outside the frame changes
  EXPECT_EQ(host.CharAt(64, 19), 't');
  EXPECT_EQ(host.CharAt(20, 4), 'e');
  EXPECT_EQ(host.CharAt(20, 20), 'u');
  // The cursor at the interior's top-left corner, which is the Crt window now.
  EXPECT_EQ(Video.CursorColumn, 20);
  EXPECT_EQ(Video.CursorRow, 5);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(Crt.TextAttr, kWhiteOnBlue);
}

TEST_F(TextWindowTest, TextWrapsAndScrollsInsideTheInteriorOnly) {
  OpenWindow(2, 3, 4, 7, kWhiteOnBlue, kWhiteOnBlue);  // an interior of two rows of five
  CrtWrite("12345678");
  CrtWriteLine();
  CrtWrite("abc");
  EXPECT_EQ(host.ScreenRow(2).substr(2, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(host.ScreenRow(3).substr(2, 7),
            "\xB3"
            "678  \xB3");
  EXPECT_EQ(host.ScreenRow(4).substr(2, 7),
            "\xB3"
            "abc  \xB3");
  EXPECT_EQ(host.ScreenRow(5).substr(2, 7), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(host.ScreenRow(6).substr(2, 7), std::string(7, 'g'));
}

TEST_F(TextWindowTest, ClosingPutsBackTheScreenTheWindowAndItsCursorAndColour) {
  const std::vector<VideoCell> before = Screen();
  OpenWindow(5, 20, 15, 44, kWhiteOnBlue, kWhiteOnBlue);
  CrtWrite("menu");
  TextColor(11);
  const std::vector<VideoCell> menu = Screen();
  OpenWindow(5, 8, 10, 35, 0x4F, 0x4F);  // overlaps the first one
  CrtWriteLine("about");
  OpenWindow(1, 1, 25, 80, 0x2F, 0x2F);  // the whole screen
  CrtWrite("help");

  CloseWindow();
  CloseWindow();
  EXPECT_TRUE(Screen() == menu);
  EXPECT_EQ(Crt.TextAttr, 0x1B);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 1);
  CrtWrite("!");  // writes go on inside the menu's interior
  EXPECT_EQ(host.ScreenRow(6).substr(20, 5), "menu!");

  CloseWindow();
  EXPECT_TRUE(Screen() == before);
  CrtWrite("X");
  EXPECT_EQ(host.CharAt(7, 3), 'X');  // the bottom window's cursor and colour
  EXPECT_EQ(host.AttrAt(7, 3), 0x0E);
  Video.Cells[2][6] = before[2 * 80 + 6];

  CloseWindow();  // with no window open: nothing happens
  EXPECT_TRUE(Screen() == before);
}

// A host that keeps the screen at every pause, to see the frame grow.
class FrameRecorder final : public Host {
 public:
  explicit FrameRecorder(TestHost& host) : host_(host) {}
  HostDateTime Now() override { return host_.Now(); }
  uint64_t Milliseconds() override { return Elapsed; }
  void Delay(uint32_t milliseconds) override {
    Frames.emplace_back(&Video.Cells[0][0], &Video.Cells[0][0] + 25 * 80);
    Elapsed += milliseconds;
  }
  void Idle() override {}
  void WaitForWire(uint32_t) override {}
  void Poll() override {}
  void Beep() override {}
  DosFileSystem& Files() override { return host_.Files(); }

  std::vector<std::vector<VideoCell>> Frames;
  uint64_t Elapsed = 0;

 private:
  TestHost& host_;
};

// The top-left corner of the frame in a screen: row and column, 1-based.
std::pair<int, int> TopLeftCorner(const std::vector<VideoCell>& screen) {
  for (int i = 0; i < 25 * 80; ++i)
    if (screen[static_cast<size_t>(i)].Char == 0xDA) return {i / 80 + 1, i % 80 + 1};
  return {0, 0};
}

TEST_F(TextWindowTest, TheFrameGrowsFromTheCentreInUnderAQuarterSecond) {
  FrameRecorder recorder(host);
  AttachHost(&recorder);
  OpenWindow(5, 12, 20, 62, kWhiteOnBlue, kWhiteOnBlue);
  AttachHost(&host);
  ASSERT_GE(recorder.Frames.size(), 3u);
  EXPECT_LT(recorder.Elapsed, 250u);
  std::pair<int, int> last{13, 41};  // inside the centre of the window
  for (const std::vector<VideoCell>& frame : recorder.Frames) {
    const auto corner = TopLeftCorner(frame);
    EXPECT_LE(corner.first, last.first);
    EXPECT_LT(corner.second, last.second);
    EXPECT_GT(corner.first, 5);
    EXPECT_GT(corner.second, 12);
    last = corner;
  }
  EXPECT_EQ(TopLeftCorner(Screen()), std::make_pair(5, 12));
}

}  // namespace
}  // namespace vek
