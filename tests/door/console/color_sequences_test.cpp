#include "door/console/color_sequences.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/readable_text.h"

namespace vek {
namespace {

const std::string ESC = "\x1b";

// A PC colour as a test name says it: 0..15, 16 more for blinking.
std::string ColourName(uint8_t color) {
  static const char* const kNames[16] = {"Black",    "Blue",         "Green",      "Cyan",
                                         "Red",      "Magenta",      "Brown",      "LightGrey",
                                         "DarkGrey", "LightBlue",    "LightGreen", "LightCyan",
                                         "LightRed", "LightMagenta", "Yellow",     "White"};
  return (color >= 16 ? "Blinking" : "") + std::string(kNames[color & 15]);
}

struct ForegroundCase {
  uint8_t color, current_foreground, current_background;
  std::string expected;

  friend void PrintTo(const ForegroundCase& c, std::ostream* out) {
    *out << int{c.color} << " over " << int{c.current_foreground} << " on "
         << int{c.current_background} << " sends " << ReadableText(c.expected);
  }
};

std::string ForegroundCaseName(const ::testing::TestParamInfo<ForegroundCase>& info) {
  return ColourName(info.param.current_foreground) + "To" + ColourName(info.param.color) + "On" +
         ColourName(info.param.current_background);
}

class ForegroundSequenceTest : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(ForegroundSequenceTest, SendsShortestSequence) {
  const ForegroundCase& c = GetParam();
  EXPECT_EQ(ForegroundSequence(c.color, c.current_foreground, c.current_background), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ForegroundSequenceTest,
    ::testing::Values(
        ForegroundCase{14, 7, 0, ESC + "[1;33m"},     // light grey to yellow
        ForegroundCase{15, 14, 0, ESC + "[37m"},      // yellow to white
        ForegroundCase{3, 14, 0, ESC + "[0;36m"},     // yellow to cyan
        ForegroundCase{3, 14, 1, ESC + "[0;36;44m"},  // ... on blue: background sent again
        ForegroundCase{7, 31, 0, ESC + "[0m"},        // anything to light grey on black
        ForegroundCase{7, 14, 0, ESC + "[0m"},
        ForegroundCase{15, 31, 0, ESC + "[0;1;37m"},  // bright blink white to bright white
        ForegroundCase{12, 20, 0, ESC + "[0;1;31m"},  // blinking red to light red
        ForegroundCase{7, 14, 4, ESC + "[0;37;41m"}   // light grey over a background: no short form
        ),
    ForegroundCaseName);

// Every cell of the prefix table, by the class of the new colour and the one before it.
INSTANTIATE_TEST_SUITE_P(
    PrefixTable, ForegroundSequenceTest,
    ::testing::Values(
        ForegroundCase{1, 2, 0, ESC + "[34m"}, ForegroundCase{1, 10, 0, ESC + "[0;34m"},
        ForegroundCase{1, 18, 0, ESC + "[0;34m"}, ForegroundCase{1, 26, 0, ESC + "[0;34m"},
        ForegroundCase{9, 2, 0, ESC + "[1;34m"}, ForegroundCase{9, 10, 0, ESC + "[34m"},
        ForegroundCase{9, 18, 0, ESC + "[0;1;34m"}, ForegroundCase{9, 26, 0, ESC + "[0;1;34m"},
        ForegroundCase{17, 2, 0, ESC + "[5;34m"}, ForegroundCase{17, 10, 0, ESC + "[0;5;34m"},
        ForegroundCase{17, 18, 0, ESC + "[34m"}, ForegroundCase{17, 26, 0, ESC + "[0;5;34m"},
        ForegroundCase{25, 2, 0, ESC + "[1;5;34m"}, ForegroundCase{25, 10, 0, ESC + "[5;34m"},
        ForegroundCase{25, 18, 0, ESC + "[1;34m"}, ForegroundCase{25, 26, 0, ESC + "[34m"},
        // Reset cells send the background again; the others never do.
        ForegroundCase{1, 10, 6, ESC + "[0;34;43m"}, ForegroundCase{9, 26, 2, ESC + "[0;1;34;42m"},
        ForegroundCase{17, 10, 7, ESC + "[0;5;34;47m"}, ForegroundCase{9, 2, 6, ESC + "[1;34m"},
        ForegroundCase{25, 10, 6, ESC + "[5;34m"}),
    ForegroundCaseName);

TEST(BackgroundSequence, DefaultColoursUseTheShortReset) {
  EXPECT_EQ(BackgroundSequence(0, 7), ESC + "[0m");
  EXPECT_EQ(BackgroundSequence(0, 14), ESC + "[40m");
  EXPECT_EQ(BackgroundSequence(1, 7), ESC + "[44m");
  EXPECT_EQ(BackgroundSequence(6, 3), ESC + "[43m");
}

TEST(ColorSequence, BothColoursInOneSequence) {
  EXPECT_EQ(ColorSequence(14, 1, 7), ESC + "[1;33;44m");  // from light grey on black
  EXPECT_EQ(ColorSequence(3, 0, 14), ESC + "[0;36m");     // from yellow on blue: reset, black
  EXPECT_EQ(ColorSequence(7, 0, 14), ESC + "[0m");
  EXPECT_EQ(ColorSequence(3, 4, 14), ESC + "[0;36;41m");  // reset cell, background not black
  EXPECT_EQ(ColorSequence(15, 0, 14), ESC + "[37;40m");   // no reset: black is sent
  EXPECT_EQ(ColorSequence(2, 0, 7), ESC + "[32;40m");
}

}  // namespace
}  // namespace vek
