#include "vekads/caller_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

std::vector<ScreenRow> Drawn(std::string_view stored) {
  CallerScreen screen;
  std::vector<ScreenRow> rows;
  screen.Draw(stored, rows);
  return rows;
}

// One cell of what a stored text shows: row and column 0-based.
struct CellCase {
  const char* Name;
  std::string Stored;
  int Row;
  int Column;
  ScreenCell Expected;
};

TEST(CallerScreenTest, ShowsEachCellAsTheCallerSeesIt) {
  const CellCase kCases[] = {
      {"text before any colour is the door's white", " x\r\n", 0, 1, {U'x', 15, 0, false}},
      {"code 4 is red", "\x1b[0;31mx", 0, 0, {U'x', 4, 0, false}},
      {"code 1 is blue", "\x1b[0;34mx", 0, 0, {U'x', 1, 0, false}},
      {"code 6 is brown", "\x1b[0;33mx", 0, 0, {U'x', 6, 0, false}},
      {"code 8 is dark grey", "\x1b[1;30mx", 0, 0, {U'x', 8, 0, false}},
      {"code 9 is light blue", "\x1b[1;34mx", 0, 0, {U'x', 9, 0, false}},
      {"code $ is yellow", "\x1b[1;33mx", 0, 0, {U'x', 14, 0, false}},
      {"a background of a hand edit", "\x1b[0;44mx", 0, 0, {U'x', 7, 1, false}},
      {"blink of a hand edit", "\x1b[0;5;32mx", 0, 0, {U'x', 2, 0, true}},
      {"reverse swaps the colours", "\x1b[0;7;31mx", 0, 0, {U'x', 0, 4, false}},
      {"a full block of CP437", "\xdb", 0, 0, {U'█', 15, 0, false}},
      {"a shade of CP437", "a\xb1", 0, 1, {U'▒', 15, 0, false}},
      {"a frame corner of CP437", "\xc9", 0, 0, {U'╔', 15, 0, false}},
      {"the second line", "a\r\n\x1b[0;32mb\r\n", 1, 0, {U'b', 2, 0, false}},
      {"a sequence of more arguments than a terminal takes is left out",
       "\x1b[" + std::string(40, ';') + "mx",
       0,
       0,
       {U'x', 15, 0, false}},
      {"so is one of more sub-arguments",
       "\x1b[?" + std::string(20, ':') + "hx",
       0,
       0,
       {U'x', 15, 0, false}},
      {"a repeat of no character, which a BBS terminal never knew, is left out",
       "\x1b[5bx",
       0,
       0,
       {U'x', 15, 0, false}},
      {"an escape that starts no sequence is dropped alone",
       "\x1b"
       "cx",
       0,
       1,
       {U'x', 15, 0, false}},
      {"a sequence left unfinished at the end of a part is left out",
       "x\x1b[1;3",
       0,
       0,
       {U'x', 15, 0, false}},
      {"a long line wraps at column 80", std::string(80, '.') + "x", 1, 0, {U'x', 15, 0, false}},
  };
  for (const CellCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::vector<ScreenRow> rows = Drawn(c.Stored);
    ASSERT_GT(rows.size(), static_cast<size_t>(c.Row));
    EXPECT_EQ(rows[c.Row][c.Column], c.Expected);
  }
}

struct RowsCase {
  const char* Name;
  std::string Stored;
  size_t Rows;
};

std::string Lines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\r\n";
  return text;
}

TEST(CallerScreenTest, GivesTheRowsThePartFilled) {
  const RowsCase kCases[] = {
      {"nine lines as the door writes them", Lines(9), 9},
      {"a last line without its line end", "a\r\nb", 2},
      {"blank lines count", " \r\n \r\n", 2},
      {"a part longer than the screen keeps the rows that scrolled off", Lines(40), 40},
      {"a line of 100 characters takes two rows", std::string(100, 'x') + "\r\n", 2},
      {"a cursor moved back up still shows the rows below it", "a\r\nb\r\nc\r\n\x1b[3AZ", 3},
      {"nothing after an end-of-file mark", "a\r\n\x1aSAUCE00 b\r\nc\r\n", 1},
      {"an end-of-file mark alone shows nothing", "\x1aSAUCE00", 0},
  };
  for (const RowsCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Drawn(c.Stored).size(), c.Rows);
  }
}

TEST(CallerScreenTest, RowsThatScrolledOffKeepTheirText) {
  const std::vector<ScreenRow> rows = Drawn(Lines(40));
  ASSERT_EQ(rows.size(), 40u);
  for (const int line : {1, 24, 25, 26, 40}) {
    SCOPED_TRACE(line);
    const std::string expected = "line " + std::to_string(line);
    for (size_t column = 0; column < expected.size(); ++column)
      EXPECT_EQ(rows[line - 1][column].Glyph, static_cast<char32_t>(expected[column]));
  }
}

// A caller may type sequences of their own into an advertisement; what they set ends with it.
TEST(CallerScreenTest, NothingAPartSetsReachesTheNext) {
  CallerScreen screen;
  std::vector<ScreenRow> rows;
  screen.Draw("\x1b[0;5;44;31m\x1b[3;5r\x1b[?7lfirst\r\n", rows);
  screen.Draw(std::string(85, 'y') + "\r\nz\r\n", rows);
  ASSERT_EQ(rows.size(), 3u);  // wrapping is on again
  EXPECT_EQ(rows[0][0], (ScreenCell{U'y', 15, 0, false}));
  EXPECT_EQ(rows[2][0], (ScreenCell{U'z', 15, 0, false}));
  EXPECT_EQ(rows[0][79].Background, 0);
}

// Parts of text and colours alone follow each other without a reset of the screen; what a
// longer one before left in the rows, and in the rows that scroll off, is not shown.
TEST(CallerScreenTest, APartShowsNothingOfTheOneBefore) {
  CallerScreen screen;
  std::vector<ScreenRow> rows;
  std::string wide, narrow;
  for (int line = 0; line < 30; ++line) {
    wide += "\x1b[0;44;31m" + std::string(70, 'w') + "\r\n";
    narrow += "ab\r\n";
  }
  screen.Draw(wide, rows);
  screen.Draw(narrow, rows);
  ASSERT_EQ(rows.size(), 30u);
  for (size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows[row][0], (ScreenCell{U'a', 15, 0, false}));
    EXPECT_EQ(rows[row][2], ScreenCell{});
    EXPECT_EQ(rows[row][69], ScreenCell{});
  }
}

}  // namespace
}  // namespace vek
