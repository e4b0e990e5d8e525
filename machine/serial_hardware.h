// The PC's four serial cards: each a UART with its interrupt line, COM n wired to the host's
// wire n. The jumpers say where each card sits, its base address and IRQ line; they may be
// changed before a program first touches a port (a card jumpered to COM3 at 3E8h on IRQ 10,
// say); COM1 and COM3 may share a line.
#pragma once

#include <array>
#include <cstdint>

namespace vek {

// The jumpers of the cards of COM1..COM4.
struct SerialJumpers {
  std::array<uint16_t, 4> Base = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  std::array<uint8_t, 4> Irq = {4, 3, 4, 3};
};

extern SerialJumpers& ComJumpers;

// The UARTs' registers on the I/O bus; false when no UART answers `port`. A UART asks the
// host for its wire the first time its registers are used, so an unused port never opens one.
bool SerialRead(uint16_t port, uint8_t& value);
bool SerialWrite(uint16_t port, uint8_t value);
// Time passes for every UART in use.
void SerialPassTime();

}  // namespace vek
