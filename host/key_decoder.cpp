#include "host/key_decoder.h"

#include <curses.h>

#include "host/cp437.h"
#include "machine/keyboard.h"

namespace vek {
namespace {

constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF11 = 0x85;
constexpr uint8_t kScanF12 = 0x86;
constexpr uint8_t kScanAlt1 = 0x78;  // Alt-1 .. Alt-0, Alt-minus, Alt-equals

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
      return KeyCode(kScanEnter, '\r');
    case KEY_BACKSPACE:
      return KeyCode(kScanBackspace, '\b');
    case KEY_BTAB:
      return KeyCode(kScanTab, 0);
    case KEY_UP:
      return KeyCode(72, 0);
    case KEY_DOWN:
      return KeyCode(80, 0);
    case KEY_LEFT:
      return KeyCode(75, 0);
    case KEY_RIGHT:
      return KeyCode(77, 0);
    // The keypad's corners, as terminals in keypad mode send them.
    case KEY_HOME:
    case KEY_A1:
      return KeyCode(71, 0);
    case KEY_END:
    case KEY_C1:
      return KeyCode(79, 0);
    case KEY_PPAGE:
    case KEY_A3:
      return KeyCode(73, 0);
    case KEY_NPAGE:
    case KEY_C3:
      return KeyCode(81, 0);
    case KEY_IC:
      return KeyCode(82, 0);
    case KEY_DC:
      return KeyCode(83, 0);
    default:
      break;
  }
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10)))
    return KeyCode(static_cast<uint8_t>(kScanF1 + (code - KEY_F(1))), 0);
  if (code == static_cast<wint_t>(KEY_F(11))) return KeyCode(kScanF11, 0);
  if (code == static_cast<wint_t>(KEY_F(12))) return KeyCode(kScanF12, 0);
  return std::nullopt;
}

std::optional<uint16_t> DecodeControl(wint_t c) {
  switch (c) {
    case '\r':
    case '\n':
      return KeyCode(kScanEnter, '\r');
    case '\b':
    case 0x7F:
      return KeyCode(kScanBackspace, '\b');
    case '\t':
      return KeyCode(kScanTab, '\t');
    case 0x1B:
      return KeyCode(kScanEscape, 0x1B);
    // Ctrl-\, Ctrl-], Ctrl-^ and Ctrl-_ on the keys that type them.
    case 0x1C:
      return KeyCode(0x2B, 0x1C);
    case 0x1D:
      return KeyCode(0x1B, 0x1D);
    case 0x1E:
      return KeyCode(0x07, 0x1E);
    case 0x1F:
      return KeyCode(0x0C, 0x1F);
    default:
      break;
  }
  if (c >= 1 && c <= 26) return KeyCode(AsciiScan('a' + c - 1), static_cast<uint8_t>(c));
  return std::nullopt;
}

}  // namespace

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
    return KeyCode(static_cast<uint8_t>(kScanAlt1 + (character - '1')), 0);
  if (character == '0') return KeyCode(kScanAlt1 + 9, 0);
  if (character == '-') return KeyCode(kScanAlt1 + 10, 0);
  if (character == '=') return KeyCode(kScanAlt1 + 11, 0);
  return std::nullopt;
}

}  // namespace vek
