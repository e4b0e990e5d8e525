#include "host/key_decoder.h"

#include <curses.h>

#include <array>

#include "host/cp437.h"
#include "machine/keyboard.h"

namespace vek {
namespace {

// A sequence longer than this is no key's.
constexpr size_t kLongestSequence = 16;

// The scan code of the US keyboard key that types each printable ASCII character, with or
// without Shift; a character typed another way (Alt and the keypad) has scan code 0.
// clang-format off
constexpr uint8_t kAsciiScan[0x5F] = {
    // space ! " # $ % & ' ( ) * + , - . /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0 .. 9 : ; < = > ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @ A .. O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P .. Z [ \ ] ^ _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // ` a .. o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p .. z { | } ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};
// clang-format on

uint8_t AsciiScan(wint_t c) {
  return kAsciiScan[c - 0x20];
}

std::optional<uint16_t> DecodeFunctionKey(wint_t code) {
  switch (code) {
    case KEY_ENTER:
      return KeyCode(scan::kEnter, '\r');
    case KEY_BACKSPACE:
      return KeyCode(scan::kBackspace, '\b');
    case KEY_BTAB:
      return KeyCode(scan::kTab, 0);
    case KEY_UP:
      return KeyCode(scan::kUp, 0);
    case KEY_DOWN:
      return KeyCode(scan::kDown, 0);
    case KEY_LEFT:
      return KeyCode(scan::kLeft, 0);
    case KEY_RIGHT:
      return KeyCode(scan::kRight, 0);
    // The keypad's corners, as terminals in keypad mode send them.
    case KEY_HOME:
    case KEY_A1:
      return KeyCode(scan::kHome, 0);
    case KEY_END:
    case KEY_C1:
      return KeyCode(scan::kEnd, 0);
    case KEY_PPAGE:
    case KEY_A3:
      return KeyCode(scan::kPageUp, 0);
    case KEY_NPAGE:
    case KEY_C3:
      return KeyCode(scan::kPageDown, 0);
    case KEY_IC:
      return KeyCode(scan::kInsert, 0);
    case KEY_DC:
      return KeyCode(scan::kDelete, 0);
    default:
      break;
  }
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10)))
    return KeyCode(static_cast<uint8_t>(scan::kF1 + (code - KEY_F(1))), 0);
  if (code == static_cast<wint_t>(KEY_F(11))) return KeyCode(scan::kF11, 0);
  if (code == static_cast<wint_t>(KEY_F(12))) return KeyCode(scan::kF12, 0);
  return std::nullopt;
}

std::optional<uint16_t> DecodeControl(wint_t c) {
  switch (c) {
    case '\r':
    case '\n':
      return KeyCode(scan::kEnter, '\r');
    case '\b':
    case 0x7F:
      return KeyCode(scan::kBackspace, '\b');
    case '\t':
      return KeyCode(scan::kTab, '\t');
    case 0x1B:
      return KeyCode(scan::kEscape, 0x1B);
    // Ctrl-\, Ctrl-], Ctrl-^ and Ctrl-_ on the keys that type \ ] ^ _ (Ctrl takes 40h off).
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
      return KeyCode(AsciiScan(c + 0x40), static_cast<uint8_t>(c));
    default:
      break;
  }
  if (c >= 1 && c <= 26) return KeyCode(AsciiScan('a' + c - 1), static_cast<uint8_t>(c));
  return std::nullopt;
}

// F1..F12 with xterm's modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4), as the BIOS gives
// them: a modified F10 is not F10.
uint16_t FunctionKey(int number, int modifier) {
  const int held = modifier > 1 ? modifier - 1 : 0;
  const bool alt = (held & 2) != 0;
  const bool ctrl = (held & 4) != 0;
  const bool shift = (held & 1) != 0;
  if (number <= 10) {
    const uint8_t first = alt     ? scan::kAltF1
                          : ctrl  ? scan::kCtrlF1
                          : shift ? scan::kShiftF1
                                  : scan::kF1;
    return KeyCode(static_cast<uint8_t>(first + number - 1), 0);
  }
  const uint8_t first = alt     ? scan::kAltF11
                        : ctrl  ? scan::kCtrlF11
                        : shift ? scan::kShiftF11
                                : scan::kF11;
  return KeyCode(static_cast<uint8_t>(first + number - 11), 0);
}

std::optional<uint16_t> CursorKey(char32_t final) {
  switch (final) {
    case U'A':
      return KeyCode(scan::kUp, 0);
    case U'B':
      return KeyCode(scan::kDown, 0);
    case U'C':
      return KeyCode(scan::kRight, 0);
    case U'D':
      return KeyCode(scan::kLeft, 0);
    case U'H':
      return KeyCode(scan::kHome, 0);
    case U'F':
      return KeyCode(scan::kEnd, 0);
    default:
      return std::nullopt;
  }
}

// CSI n ~ of the VT220 and xterm.
std::optional<uint16_t> TildeKey(int number, int modifier) {
  switch (number) {
    case 1:
    case 7:
      return KeyCode(scan::kHome, 0);
    case 2:
      return KeyCode(scan::kInsert, 0);
    case 3:
      return KeyCode(scan::kDelete, 0);
    case 4:
    case 8:
      return KeyCode(scan::kEnd, 0);
    case 5:
      return KeyCode(scan::kPageUp, 0);
    case 6:
      return KeyCode(scan::kPageDown, 0);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return FunctionKey(number - 10, modifier);
  if (number >= 17 && number <= 21) return FunctionKey(number - 11, modifier);
  if (number == 23 || number == 24) return FunctionKey(number - 12, modifier);
  return std::nullopt;
}

// The keypad in application mode: SS3 and a letter for each key.
std::optional<uint16_t> KeypadKey(char32_t final) {
  constexpr std::u32string_view kLetters = U"jklmnopqrstuvwxyX";
  constexpr std::string_view kTyped = "*+,-./0123456789=";
  if (final == U'M') return DecodeKey(L'\r', false);
  const size_t at = kLetters.find(final);
  if (at == std::u32string_view::npos) return std::nullopt;
  return DecodeKey(static_cast<wint_t>(kTyped[at]), false);
}

// Up to two numeric parameters ("11;5"); false for private or odd parameters.
bool ReadParameters(std::u32string_view text, std::array<int, 2>& numbers) {
  numbers = {0, 0};
  size_t index = 0;
  for (const char32_t c : text) {
    if (c == U';') {
      if (++index >= numbers.size()) return false;
    } else if (c >= U'0' && c <= U'9') {
      numbers[index] = numbers[index] * 10 + static_cast<int>(c - U'0');
      if (numbers[index] > 999) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<uint16_t> ControlSequenceKey(std::u32string_view parameters, char32_t final) {
  std::array<int, 2> numbers{};
  if (!ReadParameters(parameters, numbers)) return std::nullopt;
  const int modifier = numbers[1];
  if (final == U'~') return TildeKey(numbers[0], modifier);
  if (final >= U'P' && final <= U'S')
    return FunctionKey(static_cast<int>(final - U'P') + 1, modifier);
  if (final == U'Z') return KeyCode(scan::kTab, 0);  // Shift-Tab
  return CursorKey(final);
}

std::optional<uint16_t> Ss3Key(std::u32string_view parameters, char32_t final) {
  std::array<int, 2> numbers{};
  if (!ReadParameters(parameters, numbers)) return std::nullopt;
  if (final >= U'P' && final <= U'S')
    return FunctionKey(static_cast<int>(final - U'P') + 1, numbers[0]);
  if (const auto key = CursorKey(final)) return key;
  return KeypadKey(final);
}

}  // namespace

EscapeMatch MatchEscapeSequence(std::u32string_view text, std::optional<uint16_t>& key) {
  key.reset();
  if (text.empty()) return EscapeMatch::Partial;
  const char32_t introducer = text[0];
  if (introducer != U'[' && introducer != U'O') return EscapeMatch::NotASequence;
  // The Linux console's F1..F5.
  if (introducer == U'[' && text.size() >= 2 && text[1] == U'[') {
    if (text.size() == 2) return EscapeMatch::Partial;
    if (text.size() > 3 || text[2] < U'A' || text[2] > U'E') return EscapeMatch::NotASequence;
    key = FunctionKey(static_cast<int>(text[2] - U'A') + 1, 1);
    return EscapeMatch::Complete;
  }
  // Parameter bytes, intermediate bytes, then the final byte, which must be the last.
  size_t i = 1;
  while (i < text.size() && text[i] >= 0x30 && text[i] <= 0x3F) ++i;
  const size_t parameters_end = i;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F) ++i;
  if (i == text.size())
    return text.size() > kLongestSequence ? EscapeMatch::NotASequence : EscapeMatch::Partial;
  if (text[i] < 0x40 || text[i] > 0x7E || i + 1 != text.size()) return EscapeMatch::NotASequence;
  if (parameters_end != i) return EscapeMatch::Complete;  // intermediates: no key's
  const std::u32string_view parameters = text.substr(1, parameters_end - 1);
  key = introducer == U'[' ? ControlSequenceKey(parameters, text[i]) : Ss3Key(parameters, text[i]);
  return EscapeMatch::Complete;
}

std::optional<uint16_t> DecodeKey(wint_t value, bool is_key_code) {
  if (is_key_code) return DecodeFunctionKey(value);
  if (value < 0x20 || value == 0x7F) return DecodeControl(value);
  if (value < 0x7F) return KeyCode(AsciiScan(value), static_cast<uint8_t>(value));
  // A wint_t may hold more than Unicode has; such values map to nothing.
  const std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(value));
  if (!byte) return std::nullopt;
  return KeyCode(0, *byte);
}

std::optional<uint16_t> DecodeAltKey(wint_t character) {
  if (character >= 'a' && character <= 'z') return KeyCode(AsciiScan(character), 0);
  if (character >= 'A' && character <= 'Z') return KeyCode(AsciiScan(character), 0);
  if (character >= '1' && character <= '9')
    return KeyCode(static_cast<uint8_t>(scan::kAlt1 + (character - '1')), 0);
  if (character == '0') return KeyCode(scan::kAlt1 + 9, 0);
  if (character == '-') return KeyCode(scan::kAlt1 + 10, 0);
  if (character == '=') return KeyCode(scan::kAlt1 + 11, 0);
  return std::nullopt;
}

void KeyStream::Take(wint_t value, bool is_key_code, std::vector<uint16_t>& keys) {
  if (after_escape_ && !is_key_code) {
    sequence_.push_back(static_cast<char32_t>(value));
    std::optional<uint16_t> key;
    const EscapeMatch match = MatchEscapeSequence(sequence_, key);
    if (match == EscapeMatch::Partial) return;
    if (match == EscapeMatch::Complete) {
      if (key) keys.push_back(*key);
      after_escape_ = false;
      sequence_.clear();
      return;
    }
    // Not a sequence: what came before this character is given up, and the character,
    // which may begin another, is taken on its own.
    sequence_.pop_back();
    if (sequence_.empty()) {
      after_escape_ = false;
      if (const auto alt = DecodeAltKey(value)) {
        keys.push_back(*alt);
        return;
      }
      keys.push_back(KeyCode(scan::kEscape, 0x1B));
    } else {
      Flush(keys);
    }
  } else if (after_escape_) {
    Flush(keys);
  }
  if (!is_key_code && value == 0x1B) {
    after_escape_ = true;
    return;
  }
  if (const auto key = DecodeKey(value, is_key_code)) keys.push_back(*key);
}

void KeyStream::Flush(std::vector<uint16_t>& keys) {
  if (!after_escape_) return;
  size_t next = 0;
  const auto alt = sequence_.empty() ? std::nullopt : DecodeAltKey(sequence_[0]);
  if (alt) {
    keys.push_back(*alt);
    next = 1;
  } else {
    keys.push_back(KeyCode(scan::kEscape, 0x1B));
  }
  for (; next < sequence_.size(); ++next)
    if (const auto key = DecodeKey(sequence_[next], false)) keys.push_back(*key);
  after_escape_ = false;
  sequence_.clear();
}

}  // namespace vek
