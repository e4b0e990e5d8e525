#include "host/key_decoder.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
    {"ctrl-backslash", 0x1C, false, KeyCode(0x2B, 0x1C)},
    {"ctrl-right bracket", 0x1D, false, KeyCode(0x1B, 0x1D)},
    {"ctrl-caret", 0x1E, false, KeyCode(0x07, 0x1E)},
    {"ctrl-underscore", 0x1F, false, KeyCode(0x0C, 0x1F)},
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

// What KeyStream makes of a burst of characters as curses passes them on undecoded.
std::vector<uint16_t> Stream(std::u32string_view characters) {
  KeyStream stream;
  std::vector<uint16_t> keys;
  for (const char32_t c : characters) stream.Take(static_cast<wint_t>(c), false, keys);
  stream.Flush(keys);
  return keys;
}

uint16_t Scan(uint8_t scan) {
  return KeyCode(scan, 0);
}

TEST(KeyStreamTest, EveryTerminalsFormOfF1ToF10GivesScanCodes59To68) {
  const struct {
    const char* Terminal;
    std::u32string Forms[10];
  } kTerminals[] = {
      {"xterm, tmux, screen",
       {U"\x1bOP", U"\x1bOQ", U"\x1bOR", U"\x1bOS", U"\x1b[15~", U"\x1b[17~", U"\x1b[18~",
        U"\x1b[19~", U"\x1b[20~", U"\x1b[21~"}},
      {"VT220, rxvt, PuTTY",
       {U"\x1b[11~", U"\x1b[12~", U"\x1b[13~", U"\x1b[14~", U"\x1b[15~", U"\x1b[17~", U"\x1b[18~",
        U"\x1b[19~", U"\x1b[20~", U"\x1b[21~"}},
      {"Linux console",
       {U"\x1b[[A", U"\x1b[[B", U"\x1b[[C", U"\x1b[[D", U"\x1b[[E", U"\x1b[17~", U"\x1b[18~",
        U"\x1b[19~", U"\x1b[20~", U"\x1b[21~"}},
      {"CSI letters",
       {U"\x1b[P", U"\x1b[Q", U"\x1b[R", U"\x1b[S", U"\x1b[15~", U"\x1b[17~", U"\x1b[18~",
        U"\x1b[19~", U"\x1b[20~", U"\x1b[21~"}},
  };
  for (const auto& terminal : kTerminals) {
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE(testing::Message() << terminal.Terminal << " F" << n);
      EXPECT_EQ(Stream(terminal.Forms[n - 1]), std::vector<uint16_t>{Scan(58 + n)});
    }
  }
}

TEST(KeyStreamTest, DecodesSequencesAndGivesUpWhatIsNone) {
  const uint16_t kEsc = KeyCode(0x01, 0x1B);
  const struct {
    const char* Case;
    std::u32string Typed;
    std::vector<uint16_t> Keys;
  } kCases[] = {
      // Modified function keys are other keys: a Shift-F10 must not eject the caller.
      {"shift F1", U"\x1b[1;2P", {Scan(0x54)}},
      {"old xterm shift F1", U"\x1bO2P", {Scan(0x54)}},
      {"shift F5", U"\x1b[15;2~", {Scan(0x58)}},
      {"ctrl F10", U"\x1b[21;5~", {Scan(0x67)}},
      {"alt F10", U"\x1b[21;3~", {Scan(0x71)}},
      {"F11", U"\x1b[23~", {Scan(0x85)}},
      {"shift F12", U"\x1b[24;2~", {Scan(0x88)}},
      {"cursor up", U"\x1b[A", {Scan(72)}},
      {"cursor down, application mode", U"\x1bOB", {Scan(80)}},
      {"ctrl right", U"\x1b[1;5C", {Scan(77)}},
      {"home", U"\x1b[H", {Scan(71)}},
      {"rxvt end", U"\x1b[8~", {Scan(79)}},
      {"delete", U"\x1b[3~", {Scan(83)}},
      {"keypad 0", U"\x1bOp", {KeyCode(0x0B, '0')}},
      {"keypad enter", U"\x1bOM", {KeyCode(0x1C, '\r')}},
      {"shift tab", U"\x1b[Z", {KeyCode(0x0F, 0)}},
      // Sequences of no key are dropped whole.
      {"mouse report", U"\x1b[<0;10;5M", {}},
      {"focus in", U"\x1b[I", {}},
      {"unknown tilde key", U"\x1b[99~", {}},
      {"intermediate byte", U"\x1b[1 q", {}},
      // The ESC key, and Alt.
      {"escape alone", U"\x1b", {kEsc}},
      {"alt x", U"\x1bx", {KeyCode(0x2D, 0)}},
      {"alt O, nothing after", U"\x1bO", {KeyCode(0x18, 0)}},
      {"escape then bracket", U"\x1b[", {kEsc, KeyCode(0x1A, '[')}},
      {"two escapes", U"\x1b\x1b[11~", {kEsc, Scan(59)}},
      {"escape, space", U"\x1b ", {kEsc, KeyCode(0x39, ' ')}},
      {"broken by a control key",
       U"\x1b[1\x01",
       {kEsc, KeyCode(0x1A, '['), KeyCode(0x02, '1'), KeyCode(0x1E, 1)}},
      {"linux console past F5",
       U"\x1b[[Z",
       {kEsc, KeyCode(0x1A, '['), KeyCode(0x1A, '['), KeyCode(0x2C, 'Z')}},
      {"keys around a sequence", U"a\x1b[11~b", {KeyCode(0x1E, 'a'), Scan(59), KeyCode(0x30, 'b')}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Case);
    EXPECT_EQ(Stream(c.Typed), c.Keys);
  }
}

TEST(KeyStreamTest, AnEndlessSequenceIsGivenUp) {
  const std::vector<uint16_t> keys = Stream(U"\x1b[" + std::u32string(40, U'1'));
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), KeyCode(0x01, 0x1B));
  EXPECT_EQ(keys.back(), KeyCode(0x02, '1'));
}

TEST(KeyStreamTest, AKeyCodeAfterEscapeEndsIt) {
  KeyStream stream;
  std::vector<uint16_t> keys;
  stream.Take(0x1B, false, keys);
  stream.Take(static_cast<wint_t>(KEY_F(2)), true, keys);
  stream.Flush(keys);
  EXPECT_EQ(keys, (std::vector<uint16_t>{KeyCode(0x01, 0x1B), Scan(60)}));
}

}  // namespace
}  // namespace vek
