#include "machine/interrupts.h"

#include "machine/fossil_interface.h"
#include "machine/host.h"
#include "machine/per_run.h"
#include "machine/port_io.h"

namespace vek {
namespace {
PerRun<InterruptLog> interrupt_log;
PerRun<std::string> ctrl_break_cause;
}  // namespace

InterruptLog& Interrupts = *interrupt_log;

void Intr(uint8_t number, Registers& registers) {
  Interrupts.Count[number]++;
  Interrupts.LastAx[number] = registers.AX;
  if (InterruptHandler hooked = GetIntVec(number)) {
    hooked();
    return;
  }
  switch (number) {
    case 0x10:
    case 0x11:
      VideoBiosService(number, registers);
      break;
    case fossil::kInterrupt:
      FossilService(registers);
      break;
    case 0x15:
      SystemService(registers);
      break;
    case 0x21:
      DosService(registers);
      break;
    case 0x28:
      DosIdleService(registers);
      break;
    case 0x2F:
      MultiplexService(registers);
      break;
    default:
      break;  // no handler: the registers come back unchanged
  }
  // These calls may wait, and while the program waits the hardware carries on.
  switch (number) {
    case 0x15:
    case 0x28:
    case 0x2F:
      PassTime();
      break;
    default:
      break;
  }
}

void CtrlBreak(std::string_view cause) {
  constexpr uint8_t kCtrlBreakInterrupt = 0x23;
  if (!CtrlBreakRaised()) *ctrl_break_cause = cause;
  Registers r;
  Intr(kCtrlBreakInterrupt, r);
}

const std::string& CtrlBreakCause() {
  return *ctrl_break_cause;
}

void Tick() {
  TheHost().Poll();
  PassTime();
}

}  // namespace vek
