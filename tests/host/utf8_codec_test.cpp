#include "host/utf8_codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "tests/support/readable_text.h"

namespace vek {
namespace {

using namespace std::string_literals;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string ToUtf8(std::string_view cp437) {
  std::string out;
  Cp437ToUtf8(Bytes(cp437), out);
  return out;
}

TEST(Utf8CodecTest, DrawingsGoOutAsTheirCharactersAndControlsAsTheyAre) {
  EXPECT_EQ(ToUtf8("\xc9\xcd\xbb"), "\u2554\u2550\u2557");
  EXPECT_EQ(ToUtf8("\xdb\xb0\xb1\xb2\xdf"), "\u2588\u2591\u2592\u2593\u2580");
  EXPECT_EQ(ToUtf8("M\x81ller \x82t\x82"), "M\u00fcller \u00e9t\u00e9");
  EXPECT_EQ(ToUtf8("\x1b[1;33mA\r\n\a\b\x01\x7f\0"s), "\x1b[1;33mA\r\n\a\b\x01\x7f\0"s);
  EXPECT_EQ(ToUtf8("\xff"), "\u00a0");
}

// Every character the code page has above ASCII comes back as the byte it came from.
TEST(Utf8CodecTest, EveryHighByteComesBackAsItself) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    Utf8Decoder decoder;
    std::string back;
    decoder.Decode(Bytes(ToUtf8(one)), back);
    EXPECT_EQ(back, one) << "byte " << byte;
  }
}

struct DecodeCase {
  const char* Name;
  std::string Typed;
  std::string Cp437;
  friend void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << ReadableText(c.Typed) << " gives " << ReadableText(c.Cp437);
  }
};

const DecodeCase kDecodes[] = {
    {"Ascii", "Ann Lee\r", "Ann Lee\r"},
    {"ControlsAsTheyAre", "\x1b[A\b\x7f\0"s, "\x1b[A\b\x7f\0"s},
    {"AccentedLetters", "Caf\u00e9 M\u00fcnchen \u00c5", "Caf\x82 M\x81nchen \x8f"},
    {"BoxDrawing", "\u2554\u2550\u2557", "\xc9\xcd\xbb"},
    {"NoCp437Form", "\u20ac5 \u4e2d", "?5 ?"},
    {"PictureOfAControlIsNoKey", "\u263a\u2665\u2302", "???"},
    {"StrayContinuation",
     "a\x80"
     "b",
     "a?b"},
    {"OverlongSlash", "\xc0\xaf", "??"},
    {"OverlongThreeByte", "\xe0\x80\xaf", "???"},
    {"Surrogate", "\xed\xa0\x80", "???"},
    {"BeyondUnicode", "\xf4\x90\x80\x80", "????"},
    {"ImpossibleLead", "\xf5\xff", "??"},
    {"CutShortByAnotherCharacter",
     "\xe2\x95"
     "A",
     "??A"},
    {"CutShortByANewSequence", "\xe2\xc3\xa9", "?\x82"},
    {"FourByteCharacter", "\U0001F600!", "?!"},
};

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, GivesCp437) {
  Utf8Decoder decoder;
  std::string out;
  decoder.Decode(Bytes(GetParam().Typed), out);
  EXPECT_EQ(out, GetParam().Cp437);
}

// A read may end anywhere, in the middle of a character too.
TEST_P(Utf8DecodeTest, GivesTheSameSplitAnywhere) {
  const std::string& typed = GetParam().Typed;
  for (size_t at = 0; at <= typed.size(); ++at) {
    Utf8Decoder decoder;
    std::string out;
    decoder.Decode(Bytes(std::string_view(typed).substr(0, at)), out);
    decoder.Decode(Bytes(std::string_view(typed).substr(at)), out);
    EXPECT_EQ(out, GetParam().Cp437) << "split at " << at;
  }
  Utf8Decoder decoder;
  std::string out;
  for (const char c : typed) decoder.Decode(Bytes(std::string_view(&c, 1)), out);
  EXPECT_EQ(out, GetParam().Cp437) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Typed, Utf8DecodeTest, testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vek
