#include "host/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

struct GlyphCase {
  uint8_t Byte;
  char32_t Glyph;
};

TEST(Cp437Test, BytesShowAsTheirPcGlyphs) {
  constexpr GlyphCase kCases[] = {
      {0x00, U' '}, {0x01, U'☺'},  {0x02, U'☻'}, {0x07, U'•'},      {0x0D, U'♪'}, {0x10, U'►'},
      {0x13, U'‼'}, {0x14, U'¶'},  {0x15, U'§'}, {0x1B, U'←'},      {0x1F, U'▼'}, {0x20, U' '},
      {0x41, U'A'}, {0x5C, U'\\'}, {0x7E, U'~'}, {0x7F, U'⌂'},      {0x80, U'Ç'}, {0x9B, U'¢'},
      {0x9E, U'₧'}, {0x9F, U'ƒ'},  {0xA9, U'⌐'}, {0xB0, U'░'},      {0xB3, U'│'}, {0xC4, U'─'},
      {0xC9, U'╔'}, {0xCD, U'═'},  {0xDB, U'█'}, {0xDF, U'▀'},      {0xE1, U'ß'}, {0xE6, U'µ'},
      {0xF9, U'∙'}, {0xFA, U'·'},  {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const GlyphCase& c : kCases) {
    SCOPED_TRACE(c.Byte);
    EXPECT_EQ(Cp437ToUnicode(c.Byte), c.Glyph);
  }
}

TEST(Cp437Test, EveryGlyphLeadsBackToItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::optional<uint8_t> back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, byte);
  }
  // NUL shares the space's blank, and a typed blank is a space.
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0x00)), uint8_t{0x20});
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
  constexpr char32_t kCases[] = {0x0000, 0x0001, 0x001B,  0x007F,   0x0080,   0x009B,    0x00A4,
                                 0x20AC, 0xFFFD, 0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFF};
  for (const char32_t c : kCases) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    EXPECT_FALSE(UnicodeToCp437(c).has_value());
  }
}

TEST(Cp437Test, GlyphsAreWrittenAsUtf8) {
  const struct {
    uint8_t Byte;
    std::string Utf8;
  } kCases[] = {
      {0x00, " "},
      {0x41, "A"},
      {0x82, "\xC3\xA9"},
      {0x9F, "\xC6\x92"},
      {0xFF, "\xC2\xA0"},
      {0x01, "\xE2\x98\xBA"},
      {0xC9, "\xE2\x95\x94"},
      {0x7F, "\xE2\x8C\x82"},
      {0xDB, "\xE2\x96\x88"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Byte);
    std::string text = "x";
    AppendCp437AsUtf8(c.Byte, text);
    EXPECT_EQ(text, "x" + c.Utf8);
  }
}

}  // namespace
}  // namespace vek
