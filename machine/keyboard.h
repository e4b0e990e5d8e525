// The BIOS keyboard buffer: 16 slots of key codes (scan code in the high byte, character in
// the low byte; an extended key has character 0), one slot always left free.
#pragma once

#include <cstdint>

namespace vek {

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
