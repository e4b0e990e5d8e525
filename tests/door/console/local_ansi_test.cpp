#include "door/console/local_ansi.h"

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

#include "door/console/output.h"
#include "machine/video.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

const std::string kEsc = "\x1b";

class LocalAnsiTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();  // window rows 1..24, light grey on black
  }

  void ExpectCursorInWindow() {
    EXPECT_GE(Video.CursorColumn, Crt.WindMinX);
    EXPECT_LE(Video.CursorColumn, Crt.WindMaxX);
    EXPECT_GE(Video.CursorRow, Crt.WindMinY);
    EXPECT_LE(Video.CursorRow, Crt.WindMaxY);
  }
};

// Each case starts from a fresh run: cursor at 1,1, light grey on black, last foreground
// black; it ends with the cursor, the text attribute and the first row's text.
struct AnsiCase {
  const char* name;
  std::string input;
  int column, row;
  uint8_t attr;
  std::string row1;
  friend void PrintTo(const AnsiCase& c, std::ostream* out) { *out << c.name; }
};

const AnsiCase kCases[] = {
    // Colours.
    {"ResetToLightGreyOnBlack", "\x1b[1;31;44mA\x1b[0mB", 3, 1, 0x07, "AB"},
    {"ResetThenBoldWhite", "\x1b[0;1;37m", 1, 1, 0x0F, ""},
    {"NoParameterBrightensLastForeground", "\x1b[32m\x1b[m", 1, 1, 0x0A, ""},
    {"NoParameterAtStartIsDarkGrey", "\x1b[m", 1, 1, 0x08, ""},
    {"BlinkingRed", "\x1b[5;31m", 1, 1, 0x84, ""},
    {"BoldBeforeColourIsYellow", "\x1b[1;33m", 1, 1, 0x0E, ""},
    {"BoldAfterColourIsBrown", "\x1b[33;1m", 1, 1, 0x06, ""},
    {"BoldCarriesToTheNextSequence", "\x1b[1m\x1b[34m", 1, 1, 0x09, ""},
    {"BlinkCarriesToTheNextSequence", "\x1b[5m\x1b[32m", 1, 1, 0x82, ""},
    {"Background", "\x1b[44m", 1, 1, 0x17, ""},
    {"ResetWithBackgroundOnly", "\x1b[31;44m\x1b[0;42m", 1, 1, 0x27, ""},
    {"ResetWithForegroundOnlyClearsBackground", "\x1b[44m\x1b[0;33m", 1, 1, 0x06, ""},
    {"ResetThenBold", "\x1b[0;1m", 1, 1, 0x0F, ""},
    {"ResetThenBlink", "\x1b[0;5m", 1, 1, 0x87, ""},
    {"ResetBoldBlinkEndsBrightWithoutBlink", "\x1b[0;1;5m", 1, 1, 0x0F, ""},
    {"UnknownParametersOnlyBrighten", "\x1b[7;22m", 1, 1, 0x08, ""},
    // A third digit is a parameter of its own: 31, then 2 clears the window.
    {"ThreeDigitNumber", "abc\x1b[312m", 1, 1, 0x04, ""},
    {"TwoInColourListClears", "abc\x1b[2m", 1, 1, 0x07, ""},
    {"ClearScreen", "abc\x1b[2;5H\x1b[2J", 1, 1, 0x07, ""},
    // Cursor placement.
    {"RowAndColumn", "\x1b[12;40H", 40, 12, 0x07, ""},
    {"NoCoordinatesIsHome", "\x1b[5;5H\x1b[H", 1, 1, 0x07, ""},
    {"RowOnly", "\x1b[5H", 1, 5, 0x07, ""},
    {"ColumnOnly", "\x1b[;7H", 7, 1, 0x07, ""},
    {"RowAndSeparatorOnly", "\x1b[3;H", 1, 3, 0x07, ""},
    {"LowerCaseF", "\x1b[2;3f", 3, 2, 0x07, ""},
    {"RowOutsideWindowIgnored", "\x1b[3;3H\x1b[25;1H", 3, 3, 0x07, ""},
    // Moves that would leave the screen do nothing.
    {"RightPastEdge", "\x1b[1;75H\x1b[10C", 75, 1, 0x07, ""},
    {"RightToEdge", "\x1b[1;75H\x1b[5C", 80, 1, 0x07, ""},
    {"RightWithoutCount", "\x1b[C", 2, 1, 0x07, ""},
    {"LeftAtFirstColumn", "\x1b[D", 1, 1, 0x07, ""},
    {"LeftToFirstColumn", "\x1b[3;10H\x1b[9D", 1, 3, 0x07, ""},
    {"LeftPastFirstColumn", "\x1b[3;10H\x1b[10D", 10, 3, 0x07, ""},
    {"UpToFirstRow", "\x1b[3;1H\x1b[2A", 1, 1, 0x07, ""},
    {"UpPastFirstRow", "\x1b[3;1H\x1b[3A", 1, 3, 0x07, ""},
    {"DownToLastWindowRow", "\x1b[20;1H\x1b[4B", 1, 24, 0x07, ""},
    {"DownToStatusRowIgnoredByWindow", "\x1b[20;1H\x1b[5B", 1, 20, 0x07, ""},
    {"DownPastScreen", "\x1b[20;1H\x1b[6B", 1, 20, 0x07, ""},
    {"SaveAndRestore", "\x1b[5;10H\x1b[s\x1b[1;1H\x1b[u", 10, 5, 0x07, ""},
    {"RestoreWithoutSave", "\x1b[3;3H\x1b[u", 3, 3, 0x07, ""},
    {"ClearToEndOfLine", "abcdef\x1b[1;3H\x1b[K", 3, 1, 0x07, "ab"},
    {"ClearToEndOfLineLowerCase", "abcdef\x1b[1;4H\x1b[5k", 4, 1, 0x07, "abc"},
    // Control characters.
    {"TabFromColumnThree", "ab\t", 8, 1, 0x07, "ab"},
    {"TabFromColumnOne", "\t", 8, 1, 0x07, ""},
    {"TabFromColumnEight", "1234567\tx", 17, 1, 0x07, "1234567        x"},
    {"TabAtRightEdgeWraps", "\x1b[1;80H\t", 8, 2, 0x07, ""},
    {"FormFeedClears", "abc\fX", 2, 1, 0x07, "X"},
    {"FormFeedInsideSequence", "ab\x1b[3\f1mX", 2, 1, 0x04, "X"},
    // Broken sequences.
    {"EscWithoutBracketShowsGlyphAndDropsNext", "\x1bxA", 3, 1, 0x07,
     "\x1b"
     "A"},
    {"EscWithoutBracketLeavesNothingBehind", "\x1bx\x1b[12;40H", 40, 12, 0x07, "\x1b"},
    {"EscWithoutBracketEndsBold", "\x1b[1m\x1bx\x1b[31m", 2, 1, 0x04, "\x1b"},
    {"CarriageReturnBreaksOff", "ab\x1b[1;3\r\x1b[32mX", 4, 1, 0x02, "abX"},
    {"EscInsideSequenceContinuesIt", "\x1b[1\x1b[;32m", 1, 1, 0x0A, ""},
    {"EscTwice", "\x1b\x1b[32m", 1, 1, 0x02, ""},
    {"OtherFinalWritesText", "\x1b[MF T120\x0e", 1, 2, 0x07, "[MF T120\x0e"},
};

// How the input reaches the console: in one write, or one character at a time.
enum class Feed { Whole, ByteByByte };

void PrintTo(Feed feed, std::ostream* out) {
  *out << (feed == Feed::ByteByByte ? "ByteByByte" : "Whole");
}

class LocalAnsiCaseTest : public LocalAnsiTest,
                          public ::testing::WithParamInterface<std::tuple<AnsiCase, Feed>> {};

TEST_P(LocalAnsiCaseTest, DrawsLocally) {
  const auto& [c, feed] = GetParam();
  if (feed == Feed::ByteByByte) {
    for (char ch : c.input) LocalAnsiWriteChar(ch);
  } else {
    LocalAnsiWrite(c.input);
  }
  EXPECT_EQ(WhereX(), c.column);
  EXPECT_EQ(WhereY(), c.row);
  EXPECT_EQ(Crt.TextAttr, c.attr);
  EXPECT_EQ(host.ScreenRowTrimmed(1), c.row1);
}

INSTANTIATE_TEST_SUITE_P(Sequences, LocalAnsiCaseTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Feed::Whole, Feed::ByteByByte)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  ::testing::PrintToString(std::get<1>(info.param));
                         });

TEST_F(LocalAnsiTest, MovesReachTheLastScreenRowInAFullWindow) {
  Window(1, 1, 80, 25);
  LocalAnsiWrite("\x1b[20;1H\x1b[5B");
  EXPECT_EQ(WhereY(), 25);
  LocalAnsiWrite("\x1b[B\x1b[25;79H\x1b[C\x1b[C");
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(LocalAnsiTest, SequenceSplitOverCallsOfTheConsole) {
  Door.LocalAnsiActive = true;
  ConsoleWrite("\x1b[");
  ConsoleWriteChar('1');
  ConsoleWrite("2;4");
  ConsoleWriteChar('0');
  ConsoleWrite("H\x1b[1;3");
  ConsoleWriteChar('3');
  ConsoleWriteChar('m');
  ConsoleWrite("Y");
  EXPECT_EQ(host.CharAt(40, 12), 'Y');
  EXPECT_EQ(host.AttrAt(40, 12), 0x0E);
}

TEST_F(LocalAnsiTest, ConsoleHandsTextToTheEmulationOnlyWhileActive) {
  ConsoleWrite("\x1b[32m");  // the plain console shows the ESC glyph and the text
  EXPECT_EQ(host.ScreenRowTrimmed(1), "\x1b[32m");
  ConsoleClearScreen();

  Door.LocalAnsiActive = true;
  ConsoleWriteLine("\x1b[32mA");
  EXPECT_EQ(host.AttrAt(1, 1), 0x02);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  ConsoleWriteLine("\x1b[1;3");  // the line end breaks the sequence off
  ConsoleWrite("B");
  EXPECT_EQ(host.ScreenRowTrimmed(2), "");
  EXPECT_EQ(host.CharAt(1, 3), 'B');
  EXPECT_EQ(host.AttrAt(1, 3), 0x02);

  Door.LocalScreenOff = true;  // wins over the emulation: only the cursor moves
  ConsoleWrite("\x1b[2J");
  ConsoleWriteChar('\f');
  EXPECT_EQ(host.CharAt(1, 3), 'B');
  EXPECT_EQ(WhereX(), 7);
}

TEST_F(LocalAnsiTest, SequenceAtTheBufferLimit) {
  // 255 characters after the ESC still end in their final character and execute.
  LocalAnsiWrite(kEsc + "[" + std::string(251, ';') + "32mA");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "A");
  EXPECT_EQ(host.AttrAt(1, 1), 0x02);
  LocalAnsiWrite("\x1b[0m\f");

  // One more and the "m" is lost: the sequence ends with its last kept character, "2",
  // which is no command, so its text and a line end are shown.
  const std::string kept = "[" + std::string(252, ';') + "32";
  LocalAnsiWrite(kEsc + kept + "mA");
  EXPECT_EQ(host.ScreenRowTrimmed(1), kept.substr(0, 80));
  EXPECT_EQ(host.ScreenRowTrimmed(4), kept.substr(240));
  EXPECT_EQ(host.ScreenRowTrimmed(5), "A");
  EXPECT_EQ(host.AttrAt(1, 5), 0x07);
}

TEST_F(LocalAnsiTest, OverlongSequenceLosesItsExcess) {
  std::string parameters;
  while (parameters.size() < 300) parameters += "1;";
  LocalAnsiWrite(kEsc + "[" + parameters + "m");
  const std::string kept = "[" + parameters.substr(0, 254);  // ends in ";"
  EXPECT_EQ(host.ScreenRowTrimmed(1), kept.substr(0, 80));
  EXPECT_EQ(host.ScreenRowTrimmed(4), kept.substr(240));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(Crt.TextAttr, 0x07);  // nothing of the list was applied

  LocalAnsiWrite("\x1b[32mX");  // the buffer starts empty again
  EXPECT_EQ(host.CharAt(1, 5), 'X');
  EXPECT_EQ(host.AttrAt(1, 5), 0x02);
}

TEST_F(LocalAnsiTest, ResetDropsHalfSequenceAndAttributes) {
  LocalAnsiWrite("\x1b[1m\x1b[3");
  LocalAnsiReset();
  LocalAnsiWrite("1mX\x1b[31m");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "1mX");
  EXPECT_EQ(Crt.TextAttr, 0x04);  // not bold any more
}

// Random and hostile bytes: never a crash or a hang, and the cursor stays in the window.
TEST_F(LocalAnsiTest, GarbageKeepsTheCursorInTheWindow) {
  const std::string hostile = "\x1b[;0123456789ABCDHJKfkmsu\x0e\r\n\t\f\b\a";
  std::mt19937 random(1995);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<size_t> pick(0, hostile.size() - 1);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int window = 0; window < 3; ++window) {
    if (window == 1) Window(10, 5, 14, 7);  // narrower than a tab stop
    if (window == 2) Window(1, 1, 80, 25);
    for (int round = 0; round < 2000; ++round) {
      std::string chunk;
      const int length = any_byte(random);
      for (int i = 0; i < length; ++i)
        chunk += coin(random) == 0 ? static_cast<char>(any_byte(random)) : hostile[pick(random)];
      if (round % 2 == 0) {
        LocalAnsiWrite(chunk);
      } else {
        for (char ch : chunk) LocalAnsiWriteChar(ch);
      }
      ExpectCursorInWindow();
      if (HasFailure()) return;
    }
  }
  // Long runs that never end a sequence, and a cursor parked at every corner.
  LocalAnsiWrite(kEsc + "[" + std::string(100000, '9'));
  LocalAnsiWrite(std::string(1000, '\x1b'));
  LocalAnsiWrite("[99;99H\x1b[0;0H\x1b[99A\x1b[99B\x1b[99C\x1b[99D\x1b[25;80H\x1b[B\x1b[C\t");
  ExpectCursorInWindow();
}

}  // namespace
}  // namespace vek
