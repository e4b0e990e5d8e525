#include "runtime/dos_time.h"

#include "machine/interrupts.h"

namespace vek {

TimeOfDay GetTime() {
  Registers r;
  r.SetAH(0x2C);
  Intr(0x21, r);
  return TimeOfDay{r.CH(), r.CL(), r.DH(), r.DL()};
}

CalendarDate GetDate() {
  Registers r;
  r.SetAH(0x2A);
  Intr(0x21, r);
  return CalendarDate{r.CX, r.DH(), r.DL(), r.AL()};
}

}  // namespace vek
