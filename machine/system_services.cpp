// Interrupt 15h as DESQview extends it: its programming interface, of which the door uses
// the pause between two calls that bracket it.
#include "machine/dos_profile.h"
#include "machine/host.h"
#include "machine/interrupts.h"

namespace vek {

void SystemService(Registers& r) {
  constexpr uint16_t kDesqviewPause = 0x1000;
  if (Dos.DesqviewVersion != 0 && r.AX == kDesqviewPause) TheHost().Idle();
}

}  // namespace vek
