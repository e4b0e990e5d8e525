#include "machine/keyboard.h"

#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<KeyboardBuffer> keyboard;
}

KeyboardBuffer& Keyboard = *keyboard;

bool KeyboardBuffer::Push(uint16_t key) {
  if (Full()) return false;
  Keys[Tail] = key;
  Tail = (Tail + 1) % kSlots;
  return true;
}

uint16_t KeyboardBuffer::Pop() {
  if (Empty()) return 0;
  const uint16_t key = Keys[Head];
  Head = (Head + 1) % kSlots;
  return key;
}

}  // namespace vek
