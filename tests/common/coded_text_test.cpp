#include "common/coded_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/color_codes.h"

namespace vek {
namespace {

TEST(StripCodes, RemovesEveryMarkAndTheCharacterAfterIt) {
  EXPECT_EQ(StripCodes("`%BBS Name          : "), "BBS Name          : ");
  EXPECT_EQ(StripCodes("`"), "");
  EXPECT_EQ(StripCodes("a``b"), "ab");
  EXPECT_EQ(StripCodes("it`s"), "it");
  EXPECT_EQ(StripCodes("plain"), "plain");
  EXPECT_EQ(StripCodes("`1`2`3x`"), "x");
}

// The ANSI form as the files hold it, without the line end.
std::string AnsiOf(std::string_view coded) {
  std::string ansi;
  ansi += WalkColorCodes(
      coded, [&ansi](std::string_view piece) { ansi += piece; },
      [&ansi](const ColorCode& code) { ansi += code.AnsiSequence; });
  return ansi;
}

TEST(CodedFromAnsi, GivesBackTheTypedTextOfEveryAnsiForm) {
  std::string every_code;
  for (const ColorCode& code : ColorCodes) every_code += std::string("`") + code.Code + "x";
  for (const std::string& typed :
       {std::string("Joe's BBS"), std::string("`$Gold`%"), every_code, std::string("it`s"),
        std::string("``1"), std::string("end`"), std::string("`"), std::string("1`0`")}) {
    SCOPED_TRACE(typed);
    std::string coded;
    EXPECT_TRUE(CodedFromAnsi(AnsiOf(typed), coded));
    EXPECT_EQ(coded, typed);
  }
}

// What no coded text gives: a grave accent and a code character that the writer would have
// turned into a sequence. Everything else is some coded text's ANSI form.
TEST(CodedFromAnsi, RefusesWhatTheWriterCannotHaveWritten) {
  struct Case {
    std::string ansi;
    bool written;
    std::string coded;
  } cases[] = {
      {"`1", false, ""},
      {"``$", false, ""},
      {"a `% b", false, ""},
      {"`\x1b[0;34m", true, "``1"},
      {"\x1b[0;34m1", true, "`11"},
      {"`x`", true, "`x`"},
      {"\x1b[0;34mblue \x1b[5mblink \x1b[1;3", true, "`1blue \x1b[5mblink \x1b[1;3"},
      {"\x1b[0;38m", true, "\x1b[0;38m"},  // no code's sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    std::string coded;
    ASSERT_EQ(CodedFromAnsi(c.ansi, coded), c.written);
    if (c.written) {
      EXPECT_EQ(coded, c.coded);
      EXPECT_EQ(AnsiOf(coded), c.ansi);
    }
  }
}

}  // namespace
}  // namespace vek
