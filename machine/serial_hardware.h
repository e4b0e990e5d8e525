// The PC's four serial cards: each a UART with its interrupt line, COM n wired to the host's
// wire n. The jumpers say where each card sits, its base address and IRQ line; by default
// the four standard ports. COM1 and COM3 may share a line.
//
// Two cards cannot answer on one address: where their registers overlap, the bus finds a
// UART with no line at its end (no carrier), and the first access there says so once on
// the local screen.
#pragma once

#include <array>
#include <cstdint>

namespace vek {

// The jumpers of the cards of COM1..COM4.
struct SerialJumpers {
  std::array<uint16_t, 4> Base = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  std::array<uint8_t, 4> Irq = {4, 3, 4, 3};
};

// Moves the card of COM `com` (1..4), as its owner jumpers it before a program runs. An IRQ
// above 15 leaves the card without an interrupt line.
void JumperSerialCard(uint8_t com, uint16_t base, uint8_t irq);

// The registers of card 0..3, or of the address two cards claim (kSerialConflict), as the
// bus reaches them. A UART asks the host for its wire the first time its registers are used,
// so an unused port never opens one.
constexpr int kSerialConflict = 4;
uint8_t SerialRead(int card, uint8_t offset);
void SerialWrite(int card, uint8_t offset, uint8_t value);
// Time passes for every UART in use.
void SerialPassTime();

}  // namespace vek
