// The BIOS keyboard buffer: 16 slots of key codes (scan code in the high byte, character in
// the low byte; an extended key has character 0), one slot always left free.
#pragma once

#include <cstdint>

namespace vek {

// The BIOS's scan codes of the keys the programs and the host's keyboard speak of (the high
// byte of a key code). F1..F10 and their Shift, Ctrl and Alt forms run on in order; F11 and
// F12 came later and lie elsewhere.
namespace scan {
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
inline constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr uint8_t kF11 = 0x85, kF12 = 0x86;
inline constexpr uint8_t kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68;
inline constexpr uint8_t kShiftF11 = 0x87, kCtrlF11 = 0x89, kAltF11 = 0x8B;  // F12 one more
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-1 .. Alt-0, Alt-minus, Alt-equals
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52,
                         kDelete = 0x53;
}  // namespace scan

struct KeyboardBuffer {
  static constexpr int kSlots = 16;

  uint16_t Keys[kSlots] = {};
  int Head = 0;
  int Tail = 0;

  bool Empty() const { return Head == Tail; }
  bool Full() const { return (Tail + 1) % kSlots == Head; }
  // False when the buffer is full: the key is not taken.
  bool Push(uint16_t key);
  uint16_t Peek() const { return Keys[Head]; }
  uint16_t Pop();
};

extern KeyboardBuffer& Keyboard;

constexpr uint16_t KeyCode(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

}  // namespace vek
