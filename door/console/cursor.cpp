#include "door/console/cursor.h"

#include "machine/interrupts.h"

namespace vek {
namespace {

Registers EgaInformation() {
  Registers r;
  r.SetAH(0x12);
  r.BX = 0x0010;
  Intr(0x10, r);
  return r;
}

void SetCursorShape(uint16_t shape) {
  Registers r;
  r.SetAH(0x01);
  r.CX = shape;
  Intr(0x10, r);
}

}  // namespace

bool IsEgaOrBetter() {
  return EgaInformation().BX != 0x0010;
}

uint8_t QueryAdapterType() {
  if (IsEgaOrBetter()) return EgaInformation().BH() == 0 ? 3 : 2;
  Registers r;
  Intr(0x11, r);
  return ((r.AX >> 4) & 3) == 3 ? 0 : 1;
}

uint16_t CharacterHeight() {
  switch (QueryAdapterType()) {
    case 0:
      return 14;
    case 1:
      return 8;
    default: {
      Registers r;
      r.AX = 0x1130;
      r.SetBH(0);
      Intr(0x10, r);
      return r.CX;
    }
  }
}

void CursorOff() {
  SetCursorShape(0x2000);
}

void CursorOn() {
  const uint16_t height = CharacterHeight();
  SetCursorShape(
      Registers::Pair(static_cast<uint8_t>(height - 2), static_cast<uint8_t>(height - 1)));
}

}  // namespace vek
