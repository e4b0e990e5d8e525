#include "host/key_decoder.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "machine/keyboard.h"

namespace vek {
namespace {

struct KeyCase {
  const char* Name;
  wint_t Value;
  bool IsKeyCode;
  std::optional<uint16_t> Expected;

  friend void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.Name << ", " << (c.IsKeyCode ? "key code" : "character") << " 0x" << std::hex
         << std::uppercase << static_cast<uint32_t>(c.Value) << std::nouppercase << std::dec;
  }
};

constexpr wint_t Key(int code) {
  return static_cast<wint_t>(code);
}

const KeyCase kKeyCases[] = {
    {"letter", L'a', false, KeyCode(0x1E, 'a')},
    {"capital", L'Z', false, KeyCode(0x2C, 'Z')},
    {"digit", L'7', false, KeyCode(0x08, '7')},
    {"shifted digit", L'@', false, KeyCode(0x03, '@')},
    {"space", L' ', false, KeyCode(0x39, ' ')},
    {"tilde", L'~', false, KeyCode(0x29, '~')},
    {"accented letter", L'é', false, KeyCode(0, 0x82)},
    {"box drawing", L'╔', false, KeyCode(0, 0xC9)},
    {"pound sign", L'£', false, KeyCode(0, 0x9C)},
    {"not in the code page", L'€', false, std::nullopt},
    {"emoji", 0x1F600, false, std::nullopt},
    {"beyond Unicode", 0x7FFFFFFF, false, std::nullopt},
    {"WEOF", WEOF, false, std::nullopt},
    {"C1 control", 0x85, false, std::nullopt},
    {"NUL", 0, false, std::nullopt},
    {"carriage return", L'\r', false, KeyCode(0x1C, 13)},
    {"line feed", L'\n', false, KeyCode(0x1C, 13)},
    {"keypad enter", Key(KEY_ENTER), true, KeyCode(0x1C, 13)},
    {"delete byte", 127, false, KeyCode(0x0E, 8)},
    {"ctrl-h", 8, false, KeyCode(0x0E, 8)},
    {"backspace key", Key(KEY_BACKSPACE), true, KeyCode(0x0E, 8)},
    {"escape", 27, false, KeyCode(0x01, 27)},
    {"tab", L'\t', false, KeyCode(0x0F, 9)},
    {"ctrl-a", 1, false, KeyCode(0x1E, 1)},
    {"ctrl-c", 3, false, KeyCode(0x2E, 3)},
    {"ctrl-z", 26, false, KeyCode(0x2C, 26)},
    {"F1", Key(KEY_F(1)), true, KeyCode(59, 0)},
    {"F5", Key(KEY_F(5)), true, KeyCode(63, 0)},
    {"F10", Key(KEY_F(10)), true, KeyCode(68, 0)},
    {"F11", Key(KEY_F(11)), true, KeyCode(0x85, 0)},
    {"F12", Key(KEY_F(12)), true, KeyCode(0x86, 0)},
    {"F13", Key(KEY_F(13)), true, std::nullopt},
    {"up", Key(KEY_UP), true, KeyCode(72, 0)},
    {"down", Key(KEY_DOWN), true, KeyCode(80, 0)},
    {"left", Key(KEY_LEFT), true, KeyCode(75, 0)},
    {"right", Key(KEY_RIGHT), true, KeyCode(77, 0)},
    {"home", Key(KEY_HOME), true, KeyCode(71, 0)},
    {"end", Key(KEY_END), true, KeyCode(79, 0)},
    {"page up", Key(KEY_PPAGE), true, KeyCode(73, 0)},
    {"page down", Key(KEY_NPAGE), true, KeyCode(81, 0)},
    {"insert", Key(KEY_IC), true, KeyCode(82, 0)},
    {"delete", Key(KEY_DC), true, KeyCode(83, 0)},
    {"keypad home", Key(KEY_A1), true, KeyCode(71, 0)},
    {"keypad page down", Key(KEY_C3), true, KeyCode(81, 0)},
    {"shift-tab", Key(KEY_BTAB), true, KeyCode(0x0F, 0)},
    {"mouse", Key(KEY_MOUSE), true, std::nullopt},
    {"resize", Key(KEY_RESIZE), true, std::nullopt},
    {"unknown key code", Key(KEY_MAX), true, std::nullopt},
    // The same number as a character and as a key code are different keys.
    {"letter A as a key code", L'A', true, std::nullopt},
};

class DecodeKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(DecodeKeyTest, GivesTheBiosKeyCode) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(DecodeKey(c.Value, c.IsKeyCode), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, DecodeKeyTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(DecodeKeyTest, PrintableAsciiTypesItselfOnAKeyWithAScanCode) {
  for (wint_t c = 0x20; c < 0x7F; ++c) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::optional<uint16_t> key = DecodeKey(c, false);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key & 0xFF, c);
    EXPECT_NE(*key >> 8, 0);
  }
}

TEST(DecodeKeyTest, EveryValueIsSafeAndAnExtendedKeyHasAScanCode) {
  for (const bool is_key_code : {false, true}) {
    for (wint_t value = 0; value < 0x20000; ++value) {
      const std::optional<uint16_t> key = DecodeKey(value, is_key_code);
      if (key && (*key & 0xFF) == 0) {
        EXPECT_NE(*key >> 8, 0) << value;
      }
    }
  }
}

TEST(DecodeAltKeyTest, GivesTheAltCodeOfTheKey) {
  const struct {
    wint_t Character;
    std::optional<uint16_t> Expected;
  } kCases[] = {
      {L'x', KeyCode(0x2D, 0)}, {L'X', KeyCode(0x2D, 0)}, {L'a', KeyCode(0x1E, 0)},
      {L'h', KeyCode(0x23, 0)}, {L'1', KeyCode(0x78, 0)}, {L'0', KeyCode(0x81, 0)},
      {L'-', KeyCode(0x82, 0)}, {L'=', KeyCode(0x83, 0)}, {L'[', std::nullopt},
      {L' ', std::nullopt},     {L'é', std::nullopt},     {27, std::nullopt},
      {WEOF, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.Character));
    EXPECT_EQ(DecodeAltKey(c.Character), c.Expected);
  }
}

}  // namespace
}  // namespace vek
