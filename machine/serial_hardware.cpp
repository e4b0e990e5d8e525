#include "machine/serial_hardware.h"

#include <bit>
#include <string>

#include "machine/bus.h"
#include "machine/host.h"
#include "machine/per_run.h"
#include "machine/pic_8259.h"
#include "machine/uart_16450.h"
#include "machine/video.h"

namespace vek {
namespace {

constexpr int kCards = 4;
constexpr uint8_t kNoIrq = 0xFF;

struct SerialCards {
  SerialJumpers Jumpers;
  std::array<Uart16450, kCards> Uarts;
  uint8_t InUse = 0;                     // bit i: UART i has been used and knows its wire
  std::array<bool, kCards> Output = {};  // each UART's interrupt output, as last seen
  std::array<uint8_t, kCards> DrivenIrq = {kNoIrq, kNoIrq, kNoIrq, kNoIrq};
  std::array<uint8_t, 16> Asserting = {};  // per IRQ: how many UARTs hold the line high
  Uart16450 Unconnected;                   // what answers where two cards overlap
  bool ConflictReported = false;
  uint8_t NoIrqReported = 0;  // bit i: the line about card i's IRQ is shown
};

PerRun<SerialCards> serial_cards;
SerialCards& Cards = *serial_cards;

[[gnu::noinline]] void Connect(int i) {
  Cards.InUse |= static_cast<uint8_t>(1 << i);
  Cards.Uarts[i].Connect(TheHost().Wire(i + 1));
}

uint8_t IrqOf(int i) {
  return Cards.Jumpers.Irq[i] < 16 ? Cards.Jumpers.Irq[i] : kNoIrq;
}

// Several UARTs on one IRQ drive it together: the line is high while any of them is.
[[gnu::noinline]] void Drive(int i) {
  const bool output = Cards.Uarts[i].InterruptOutput();
  const uint8_t irq = IrqOf(i);
  if (irq == Cards.DrivenIrq[i] && irq != kNoIrq) {  // the output alone changed
    if (output == Cards.Output[i]) return;
    Cards.Output[i] = output;
    if (output ? Cards.Asserting[irq]++ == 0 : --Cards.Asserting[irq] == 0) SetIrqLine(irq, output);
    return;
  }
  if (Cards.Output[i] && Cards.DrivenIrq[i] != kNoIrq &&
      --Cards.Asserting[Cards.DrivenIrq[i]] == 0) {
    SetIrqLine(Cards.DrivenIrq[i], false);
  }
  if (output && irq != kNoIrq && Cards.Asserting[irq]++ == 0) SetIrqLine(irq, true);
  Cards.Output[i] = output;
  Cards.DrivenIrq[i] = irq;
}

std::string Hex(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const char digit = kDigits[(value >> shift) & 0x0F];
    if (!text.empty() || digit != '0' || shift == 0) text.push_back(digit);
  }
  return text + "h";
}

// The sysop learns why the port has no line: one line through the video BIOS.
[[gnu::noinline]] void ReportConflict() {
  Cards.ConflictReported = true;
  for (int i = 0; i < kCards; ++i) {
    for (int j = i + 1; j < kCards; ++j) {
      const int distance = Cards.Jumpers.Base[i] - Cards.Jumpers.Base[j];
      if (distance <= -8 || distance >= 8) continue;
      WriteScreenLine("COM" + std::to_string(i + 1) + " and COM" + std::to_string(j + 1) +
                      " are both at " + Hex(Cards.Jumpers.Base[i]) +
                      ": the card there has no line");
      return;
    }
  }
}

// A card jumpered to an IRQ the PC lacks could never interrupt: rather than a door that
// sends nothing and waits for ever, the port has no line, and the sysop is told why.
[[gnu::noinline]] Uart16450& WithoutIrq(int card) {
  if (!(Cards.NoIrqReported & (1 << card))) {
    Cards.NoIrqReported |= static_cast<uint8_t>(1 << card);
    WriteScreenLine("COM" + std::to_string(card + 1) + " is set to IRQ " +
                    std::to_string(Cards.Jumpers.Irq[card]) +
                    ", which no PC has: the card there has no line");
  }
  return Cards.Unconnected;
}

[[gnu::noinline]] Uart16450& SlowCard(int card) {
  if (card == kSerialConflict) {
    if (!Cards.ConflictReported) ReportConflict();
    return Cards.Unconnected;
  }
  if (!(Cards.InUse & (1 << card))) {
    if (IrqOf(card) == kNoIrq) return WithoutIrq(card);
    Connect(card);
  }
  return Cards.Uarts[card];
}

// A register access changes at most the UART's own output. On a card whose line is already
// driven, only the count of UARTs holding that IRQ high moves, and the controller hears of
// it only when the count leaves or reaches zero.
void AfterAccess(int card, const Uart16450& uart) {
  const bool output = uart.InterruptOutput();
  if (output == Cards.Output[card]) return;
  const uint8_t irq = Cards.DrivenIrq[card];
  if (irq == kNoIrq) [[unlikely]] {
    Drive(card);
    return;
  }
  Cards.Output[card] = output;
  if (output ? Cards.Asserting[irq]++ == 0 : --Cards.Asserting[irq] == 0) SetIrqLine(irq, output);
}

// The card a register access reaches: a card in use in one test, the rest out of line.
bool CardInUse(int card) {
  return card < kCards && (Cards.InUse & (1 << card)) != 0;
}

}  // namespace

void JumperSerialCard(uint8_t com, uint16_t base, uint8_t irq) {
  if (com < 1 || com > kCards) return;
  const int i = com - 1;
  Cards.Jumpers.Base[i] = base;
  Cards.Jumpers.Irq[i] = irq;
  BusPlaceSerialCards(Cards.Jumpers);
  Drive(i);
}

uint8_t SerialRead(int card, uint8_t offset) {
  if (CardInUse(card)) [[likely]] {
    Uart16450& uart = Cards.Uarts[card];
    const uint8_t value = uart.Read(offset);
    AfterAccess(card, uart);
    return value;
  }
  Uart16450& uart = SlowCard(card);
  const uint8_t value = uart.Read(offset);
  if (card != kSerialConflict) AfterAccess(card, Cards.Uarts[card]);
  return value;
}

void SerialWrite(int card, uint8_t offset, uint8_t value) {
  if (CardInUse(card)) [[likely]] {
    Uart16450& uart = Cards.Uarts[card];
    uart.Write(offset, value);
    AfterAccess(card, uart);
    return;
  }
  Uart16450& uart = SlowCard(card);
  uart.Write(offset, value);
  if (card != kSerialConflict) AfterAccess(card, Cards.Uarts[card]);
}

void SerialPassTime() {
  for (unsigned in_use = Cards.InUse; in_use != 0; in_use &= in_use - 1) {
    const int i = std::countr_zero(in_use);
    Cards.Uarts[i].PassTime();
    AfterAccess(i, Cards.Uarts[i]);
  }
}

}  // namespace vek
