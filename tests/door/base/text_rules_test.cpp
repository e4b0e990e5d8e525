#include "door/base/text_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

TEST(TextToNumberTest, ReadsTheWholeTextOrGivesZero) {
  struct Case {
    std::string text;
    int32_t number;
  };
  const Case cases[] = {
      {"2400", 2400},
      {"   42", 42},  // leading blanks are skipped
      {"+7", 7},
      {"-7", -7},
      {"$2F8", 0x2F8},
      {"$ff", 0xFF},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"007", 7},
      // Anything else gives 0.
      {"", 0},
      {"   ", 0},
      {"19200 ", 0},  // a trailing blank
      {"12a", 0},
      {"COM2", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"$-5", 0},
      {"+-5", 0},
      {"2F8", 0},  // hexadecimal needs its "$"
      {"1.5", 0},
      {"\t5", 0},  // only the space is a blank
      {"2147483648", 0},
      {"-2147483649", 0},
      {"$80000000", 0},
      {"$FFFFFFFF", 0},
      {"99999999999999999999999999", 0},
      {std::string("5\0", 2), 0},
      {"\xB3\xFF", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(TextToNumberTest, CallersKeepTheLowBitsOfTheirField) {
  EXPECT_EQ(static_cast<uint8_t>(TextToNumber("257")), 1);
  EXPECT_EQ(static_cast<uint16_t>(TextToNumber("$12345")), 0x2345);
  EXPECT_EQ(static_cast<int16_t>(TextToNumber("40000")), 40000 - 65536);
  EXPECT_EQ(static_cast<uint8_t>(TextToNumber("-1")), 255);
}

TEST(NumberToTextTest, GivesPlainDecimalDigits) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(12), "12");
  EXPECT_EQ(NumberToText(65535), "65535");
}

TEST(UpperCaseTextTest, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(UpperCaseText("john Smith-3 z{`a"), "JOHN SMITH-3 Z{`A");
  EXPECT_EQ(UpperCaseText("\x81\xA4\xE1"), "\x81\xA4\xE1");  // code page 437 letters stay
}

TEST(SplitFullNameTest, FirstWordAndTheRestWithoutBlanks) {
  struct Case {
    std::string text, first, last;
  };
  const Case cases[] = {
      {"JOHN SMITH", "JOHN", "SMITH"},
      {"MARY ANN LEE", "MARY", "ANNLEE"},
      {"PRINCE", "PRINCE", ""},
      {" SMITH", "", "SMITH"},
      {"JOHN   SMITH  ", "JOHN", "SMITH"},
      {"", "", ""},
      {"   ", "", ""},
      {std::string("A\0B C", 5), std::string("A\0B", 3), "C"},  // a zero byte is no blank here
  };
  for (const Case& c : cases) {
    const FullName name = SplitFullName(c.text);
    EXPECT_EQ(name.First, c.first) << '"' << c.text << '"';
    EXPECT_EQ(name.Last, c.last) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vek
