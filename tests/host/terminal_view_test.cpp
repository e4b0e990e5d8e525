#include "host/terminal_view.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vek {
namespace {

class ScreenTextTest : public testing::Test {
 protected:
  void Put(int row, int column, std::string_view bytes, uint8_t attribute = 0x1E) {
    for (const char c : bytes)
      video_.Cells[row][column++] = VideoCell{static_cast<uint8_t>(c), attribute};
  }

  VideoMemory video_;
};

TEST_F(ScreenTextTest, ABlankScreenLeavesNothing) {
  EXPECT_EQ(ScreenText(video_), "");
}

TEST_F(ScreenTextTest, RowsAreTrimmedAndTrailingEmptyRowsDropped) {
  Put(0, 0, "Hello   ");
  Put(2, 3, "\xC9\xCD\xBB");
  Put(3, 0, std::string_view("\0\0", 2));  // blank, even in colour
  Put(4, 78, "\x01\xFF");                  // the no-break space is not a blank to trim
  EXPECT_EQ(ScreenText(video_),
            "Hello\n"
            "\n"
            "   \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n"
            "\n" +
                std::string(78, ' ') + "\xE2\x98\xBA\xC2\xA0\n");
}

TEST_F(ScreenTextTest, TheLastRowAndColumnAreKept) {
  Put(24, 79, "X");
  Put(24, 0, std::string_view("\0", 1));
  EXPECT_EQ(ScreenText(video_), std::string(24, '\n') + std::string(79, ' ') + "X\n");
}

}  // namespace
}  // namespace vek
