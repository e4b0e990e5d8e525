#include "door/base/time_slice.h"

#include "door/base/door_context.h"
#include "machine/interrupts.h"

namespace vek {
namespace {

void Multiplex(uint16_t ax) {
  Registers r;
  r.AX = ax;
  Intr(0x2F, r);
}

void DesqviewCall(uint16_t ax) {
  Registers r;
  r.AX = ax;
  Intr(0x15, r);
}

}  // namespace

void ReleaseTimeSlice() {
  switch (Door.MultitaskerKind) {
    case kMultitaskerDesqview:
      if (Door.DesqviewAware) {
        DesqviewCall(0x101A);
        DesqviewCall(0x1000);
        DesqviewCall(0x1025);
      }
      break;
    case kMultitaskerWindows:
    case kMultitaskerOs2:
    case kMultitaskerWindowsNt:
    case kMultitaskerDos5Network:
      Multiplex(0x1680);
      break;
    default: {
      Registers r;
      Intr(0x28, r);
      break;
    }
  }
}

}  // namespace vek
