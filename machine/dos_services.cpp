// Interrupt 21h as far as the programs call it outside the file services, and the DOS idle
// interrupt 28h.
#include "machine/dos_profile.h"
#include "machine/host.h"
#include "machine/interrupts.h"

namespace vek {
namespace {

constexpr uint16_t kDesqviewSignatureCx = 0x4445;  // "DE"
constexpr uint16_t kDesqviewSignatureDx = 0x5351;  // "SQ"

void GetDate(Registers& r) {
  const HostDateTime now = TheHost().Now();
  r.CX = now.Year;
  r.SetDH(now.Month);
  r.SetDL(now.Day);
  r.SetAL(now.DayOfWeek);
}

void GetTime(Registers& r) {
  const HostDateTime now = TheHost().Now();
  r.SetCH(now.Hour);
  r.SetCL(now.Minute);
  r.SetDH(now.Second);
  r.SetDL(now.Hundredths);
}

// Setting the date is refused; DESQview answers its installation check through this call.
void SetDate(Registers& r) {
  if (Dos.DesqviewVersion != 0 && r.CX == kDesqviewSignatureCx && r.DX == kDesqviewSignatureDx) {
    r.BX = Dos.DesqviewVersion;
    r.SetAL(0);
    return;
  }
  r.SetAL(0xFF);
}

void GetVersion(Registers& r) {
  r.AX = Registers::Pair(Dos.MinorVersion, Dos.MajorVersion);
  r.BX = 0;
  r.CX = 0;
}

void GetTrueVersion(Registers& r) {
  if (!Dos.TrueVersionKnown) {
    r.SetAL(0xFF);
    return;
  }
  r.BX = Registers::Pair(Dos.TrueMinorVersion, Dos.TrueMajorVersion);
  r.DX = 0;
}

}  // namespace

void DosService(Registers& r) {
  switch (r.AH()) {
    case 0x2A:
      GetDate(r);
      break;
    case 0x2B:
      SetDate(r);
      break;
    case 0x2C:
      GetTime(r);
      break;
    case 0x30:
      GetVersion(r);
      break;
    case 0x33:
      if (r.AL() == 0x06) GetTrueVersion(r);
      break;
    default:
      r.SetAL(0);
      break;
  }
}

void DosIdleService(Registers&) {
  TheHost().Idle();
}

}  // namespace vek
