// Interrupt 2Fh: the Windows enhanced-mode check and the release of the time slice.
#include "machine/dos_profile.h"
#include "machine/host.h"
#include "machine/interrupts.h"

namespace vek {

void MultiplexService(Registers& r) {
  switch (r.AX) {
    case 0x1600:
      r.SetAL(Dos.WindowsMode);
      break;
    case 0x1680:
      // Whoever answers, the door is only waiting: give the time back to the host.
      TheHost().Idle();
      r.SetAL(Dos.WindowsMode != 0 ? 0x00 : 0x80);
      break;
    default:
      break;
  }
}

}  // namespace vek
