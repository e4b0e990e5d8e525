#include "machine/serial_hardware.h"

#include <bit>

#include "machine/host.h"
#include "machine/per_run.h"
#include "machine/pic_8259.h"
#include "machine/uart_16450.h"

namespace vek {
namespace {

constexpr int kPorts = 4;
constexpr uint8_t kNoIrq = 0xFF;

// The chips on the cards and the state of the interrupt lines they drive.
struct SerialCards {
  std::array<Uart16450, kPorts> Uarts;
  uint8_t InUse = 0;                     // bit i: UART i has been used and knows its wire
  std::array<bool, kPorts> Output = {};  // each UART's interrupt output, as last seen
  std::array<uint8_t, kPorts> DrivenIrq = {kNoIrq, kNoIrq, kNoIrq, kNoIrq};
  std::array<uint8_t, 16> Asserting = {};  // per IRQ: how many UARTs hold the line high
};

PerRun<SerialJumpers> serial_jumpers;
PerRun<SerialCards> serial_cards;
SerialCards& Cards = *serial_cards;

// The UART at `port`, with the register offset; the first in table order wins.
int UartAt(uint16_t port, uint8_t& offset) {
  for (int i = 0; i < kPorts; ++i) {
    const auto distance = static_cast<uint16_t>(port - ComJumpers.Base[i]);
    if (distance < 8) {
      offset = static_cast<uint8_t>(distance);
      return i;
    }
  }
  return -1;
}

[[gnu::noinline]] void Connect(int i) {
  Cards.InUse |= static_cast<uint8_t>(1 << i);
  Cards.Uarts[i].Connect(TheHost().Wire(i + 1));
}

Uart16450& UseUart(int i) {
  if (!(Cards.InUse & (1 << i))) [[unlikely]]
    Connect(i);
  return Cards.Uarts[i];
}

uint8_t IrqOf(int i) {
  return ComJumpers.Irq[i] < 16 ? ComJumpers.Irq[i] : kNoIrq;
}

// Several UARTs on one IRQ drive it together: the line is high while any of them is.
[[gnu::noinline]] void Drive(int i) {
  const bool output = Cards.Uarts[i].InterruptOutput();
  const uint8_t irq = IrqOf(i);
  if (Cards.Output[i] && Cards.DrivenIrq[i] != kNoIrq &&
      --Cards.Asserting[Cards.DrivenIrq[i]] == 0) {
    SetIrqLine(Cards.DrivenIrq[i], false);
  }
  if (output && irq != kNoIrq && Cards.Asserting[irq]++ == 0) SetIrqLine(irq, true);
  Cards.Output[i] = output;
  Cards.DrivenIrq[i] = irq;
}

// A register access changes at most the UART's own output; a new IRQ in the table is
// noticed as time passes.
void AfterAccess(int i) {
  if (Cards.Uarts[i].InterruptOutput() != Cards.Output[i]) Drive(i);
}

}  // namespace

SerialJumpers& ComJumpers = *serial_jumpers;

bool SerialRead(uint16_t port, uint8_t& value) {
  uint8_t offset = 0;
  const int i = UartAt(port, offset);
  if (i < 0) return false;
  value = UseUart(i).Read(offset);
  AfterAccess(i);
  return true;
}

bool SerialWrite(uint16_t port, uint8_t value) {
  uint8_t offset = 0;
  const int i = UartAt(port, offset);
  if (i < 0) return false;
  UseUart(i).Write(offset, value);
  AfterAccess(i);
  return true;
}

void SerialPassTime() {
  for (unsigned in_use = Cards.InUse; in_use != 0; in_use &= in_use - 1) {
    const int i = std::countr_zero(in_use);
    Cards.Uarts[i].PassTime();
    if (Cards.Uarts[i].InterruptOutput() != Cards.Output[i] || IrqOf(i) != Cards.DrivenIrq[i]) {
      Drive(i);
    }
  }
}

}  // namespace vek
