// The processor's I/O ports and its interrupt flag. Port I/O done while interrupts are
// enabled delivers the hardware interrupts that are pending.
#pragma once

#include <cstdint>

namespace vek {

// A port that no device answers reads FFh; writes to it are lost.
uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

void Cli();
void Sti();  // delivers what became pending while interrupts were disabled
bool InterruptsEnabled();

// Time passes for the devices: the UARTs and the FOSSIL move bytes and modem lines to and
// from their wires, and, while interrupts are enabled, what is pending is delivered. Sti,
// Tick() and the idle calls come here.
void PassTime();

}  // namespace vek
