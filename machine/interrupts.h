// Software interrupts of the emulated PC and the points where time passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/registers.h"

namespace vek {

// Calls the service behind interrupt `number` with the register block, as DOS code does. A
// vector the program has hooked (SetIntVec) takes the call instead of the machine's service.
void Intr(uint8_t number, Registers& registers);

// Ctrl-Break, as DOS passes it to the running program: interrupt 23h. The program's run time
// hooks it; without a handler nothing happens. The host raises it for a request to stop and
// names the cause ("SIGTERM"); the keyboard's Ctrl-C names none.
void CtrlBreak(std::string_view cause = {});
// What raised the first Ctrl-Break of this run; empty for none or the keyboard.
const std::string& CtrlBreakCause();

// One turn of a busy-wait loop: where a real PC would have run its interrupt handlers.
void Tick();

// The interrupt vector table. A hardware interrupt calls its vector's handler with
// interrupts disabled; the handler acknowledges the interrupt controller itself. A vector
// without a handler is the BIOS's, which acknowledges and returns.
using InterruptHandler = void (*)();
extern std::array<InterruptHandler, 256>& InterruptVectors;
inline InterruptHandler GetIntVec(uint8_t vector) {
  return InterruptVectors[vector];
}
inline void SetIntVec(uint8_t vector, InterruptHandler handler) {
  InterruptVectors[vector] = handler;
}

// How often each interrupt was called in this run, and AX at its last call.
struct InterruptLog {
  uint32_t Count[256] = {};
  uint16_t LastAx[256] = {};
};

extern InterruptLog& Interrupts;

// Ctrl-Break was raised in this run: the machine's waits for a wire give up at once.
inline bool CtrlBreakRaised() {
  return Interrupts.Count[0x23] != 0;
}

// The services behind Intr(), one per interrupt family.
void VideoBiosService(uint8_t number, Registers& registers);  // 10h, 11h
void FossilService(Registers& registers);                     // 14h
void DosService(Registers& registers);                        // 21h
void DosIdleService(Registers& registers);                    // 28h
void MultiplexService(Registers& registers);                  // 2Fh
void SystemService(Registers& registers);                     // 15h, DESQview's interface
// The FOSSIL's part of time passing: its buffers move to and from their wires.
void FossilPassTime();

}  // namespace vek
