#include "door/comm/uart_driver.h"

#include <cmath>

#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/port_io.h"
#include "machine/uart_16450.h"

namespace vek {
namespace {

PerRun<UartDriverState> uart_state;

using Chip = Uart16450;

constexpr uint8_t kEnableReceiveLineModem =
    Chip::kReceivedDataInterrupt | Chip::kLineStatusInterrupt | Chip::kModemStatusInterrupt;
constexpr uint8_t kTransmitInterrupt = Chip::kTransmitEmptyInterrupt;
constexpr uint8_t kDtrRtsOut2 = Chip::kDtr | Chip::kRts | Chip::kOut2;
constexpr int32_t kLowestSpeed = 300;
constexpr int32_t kHighestSpeed = static_cast<int32_t>(Chip::kClockBitsPerSecond);

constexpr uint16_t kMasterCommand = 0x20, kMasterMask = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0, kSlaveMask = 0xA1;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kCascadeBit = 0x04;
constexpr uint8_t kHighestIrq = 15;

bool ValidPort(uint8_t port) {
  return port >= 1 && port <= UartDriverState::kPorts;
}
UartPortState& PortState(uint8_t port) {
  return Uart.Ports[port - 1];
}

uint8_t Read(const UartPortState& p, uint8_t offset) {
  return InPort(static_cast<uint16_t>(p.Base + offset));
}
void Write(const UartPortState& p, uint8_t offset, uint8_t value) {
  OutPort(static_cast<uint16_t>(p.Base + offset), value);
}

// Reading these registers clears whatever the UART still had pending.
void ReadStatusRegisters(const UartPortState& p) {
  Read(p, Chip::kModemStatus);
  Read(p, Chip::kLineStatus);
  Read(p, Chip::kData);
  Read(p, Chip::kInterruptId);
}

uint8_t Vector(uint8_t irq) {
  return static_cast<uint8_t>(irq < 8 ? 0x08 + irq : 0x70 + (irq - 8));
}

void SetMaskBit(uint16_t mask_port, uint8_t bit, bool masked) {
  const uint8_t mask = InPort(mask_port);
  OutPort(mask_port, static_cast<uint8_t>(masked ? mask | bit : mask & ~bit));
}

void AcknowledgeControllers() {
  OutPort(kMasterCommand, kEndOfInterrupt);
  if (Uart.SlaveIrq) OutPort(kSlaveCommand, kEndOfInterrupt);
}

uint16_t Advance(uint16_t index, uint16_t size) {
  return static_cast<uint16_t>(index + 1 >= size ? 0 : index + 1);
}

// Rewriting the enable register makes the UART raise a still-pending cause again.
void RetriggerInterrupts(const UartPortState& p) {
  const uint8_t enable = Read(p, Chip::kInterruptEnable);
  Write(p, Chip::kInterruptEnable, static_cast<uint8_t>(enable & ~kTransmitInterrupt));
  Write(p, Chip::kInterruptEnable, enable);
}

void ServiceReceivedData(UartPortState& p) {
  const auto c = Read(p, Chip::kData);
  p.Flags &= static_cast<uint8_t>(~kReceiveEmpty);
  if (p.Flags & kReceiveFull) {
    p.Flags |= kReceiveLost;
  } else {
    p.ReceiveWrite = Advance(p.ReceiveWrite, p.ReceiveSize);
    p.ReceiveBuffer[p.ReceiveWrite] = c;
    if (p.ReceiveWrite == p.ReceiveRead) p.Flags |= kReceiveFull;
  }
  RetriggerInterrupts(p);
}

// The transmit interrupt stays on exactly while there is something to send.
void SwitchTransmitInterrupt(UartPortState& p) {
  uint8_t enable = Read(p, Chip::kInterruptEnable);
  if (p.Flags & kTransmitEmpty) {
    enable &= static_cast<uint8_t>(~kTransmitInterrupt);
  } else {
    enable |= kTransmitInterrupt;
  }
  Write(p, Chip::kInterruptEnable, enable);
}

void ServiceTransmitEmpty(UartPortState& p) {
  if (!(p.Flags & kTransmitEmpty)) {
    p.TransmitRead = Advance(p.TransmitRead, p.TransmitSize);
    Write(p, Chip::kData, p.TransmitBuffer[p.TransmitRead]);
    if (p.TransmitRead == p.TransmitWrite) p.Flags |= kTransmitEmpty;
  }
  p.Flags &= static_cast<uint8_t>(~(kTransmitFull | kTransmitRefused));
  // Then as for a modem-status interrupt.
  Read(p, Chip::kModemStatus);
  SwitchTransmitInterrupt(p);
}

void Service(UartPortState& p, uint8_t identification) {
  switch (identification) {
    case Chip::kLineStatusCause:
      Read(p, Chip::kLineStatus);
      RetriggerInterrupts(p);
      break;
    case Chip::kReceivedDataCause:
      ServiceReceivedData(p);
      break;
    case Chip::kTransmitEmptyCause:
      ServiceTransmitEmpty(p);
      break;
    case Chip::kModemStatusCause:
      Read(p, Chip::kModemStatus);  // which clears the cause
      SwitchTransmitInterrupt(p);
      break;
    default:
      break;
  }
}

bool IrqInUseByAnotherPort(uint8_t port) {
  for (uint8_t other = 1; other <= UartDriverState::kPorts; ++other)
    if (other != port && PortState(other).Open && PortState(other).Irq == PortState(port).Irq)
      return true;
  return false;
}

}  // namespace

UartDriverState& Uart = *uart_state;

void UartInterruptHandler() {
  for (bool serviced = true; serviced;) {
    serviced = false;
    for (uint8_t port = 1; port <= UartDriverState::kPorts && !serviced; ++port) {
      UartPortState& p = PortState(port);
      if (!p.Open) continue;
      const uint8_t identification = Read(p, Chip::kInterruptId);
      if (identification & Chip::kNoInterruptPending) continue;
      Service(p, static_cast<uint8_t>(identification & Chip::kInterruptCauseBits));
      serviced = true;  // and the scan starts again at port 1
    }
  }
  AcknowledgeControllers();
}

bool UartOpen(uint8_t port, uint16_t receive_size, uint16_t transmit_size) {
  if (!ValidPort(port) || PortState(port).Open) return false;
  UartPortState& p = PortState(port);
  // The port table comes from the node configuration: an IRQ line the PC lacks is refused.
  if (p.Irq > kHighestIrq) return false;
  Cli();
  Uart.SavedInterruptEnable = Read(p, Chip::kInterruptEnable);
  Write(p, Chip::kInterruptEnable, kEnableReceiveLineModem);
  ReadStatusRegisters(p);
  Uart.SlaveIrq = p.Irq > 7;
  const uint8_t vector = Vector(p.Irq);
  if (GetIntVec(vector) != UartInterruptHandler) {
    Uart.SavedVectors[p.Irq & 0x0F] = GetIntVec(vector);
    SetIntVec(vector, UartInterruptHandler);
  }
  if (p.Irq < 8) {
    SetMaskBit(kMasterMask, static_cast<uint8_t>(1 << p.Irq), false);
  } else {
    SetMaskBit(kMasterMask, kCascadeBit, false);
    SetMaskBit(kSlaveMask, static_cast<uint8_t>(1 << (p.Irq - 8)), false);
  }
  Write(p, Chip::kModemControl, kDtrRtsOut2);
  p.ReceiveSize = receive_size;
  p.TransmitSize = transmit_size;
  p.ReceiveBuffer.assign(receive_size, 0);
  p.TransmitBuffer.assign(transmit_size, 0);
  p.Open = true;
  Sti();
  return true;
}

void UartClose(uint8_t port) {
  if (!ValidPort(port) || !PortState(port).Open) return;
  UartPortState& p = PortState(port);
  Cli();
  Write(p, Chip::kInterruptEnable, Uart.SavedInterruptEnable);
  p.Open = false;
  if (!IrqInUseByAnotherPort(port)) {
    if (p.Irq < 8) {
      SetMaskBit(kMasterMask, static_cast<uint8_t>(1 << p.Irq), true);
    } else {
      SetMaskBit(kSlaveMask, static_cast<uint8_t>(1 << (p.Irq - 8)), true);
    }
    SetIntVec(Vector(p.Irq), Uart.SavedVectors[p.Irq & 0x0F]);
  }
  ReadStatusRegisters(p);
  // DTR and RTS stay up: the modem keeps the line for the BBS.
  p.ReceiveBuffer = {};
  p.TransmitBuffer = {};
  Sti();
}

void UartCloseAll() {
  for (uint8_t port = 1; port <= UartDriverState::kPorts; ++port) UartClose(port);
}

void UartSetLine(uint8_t port, int32_t speed, uint8_t data_bits, char parity, uint8_t stop_bits) {
  if (!ValidPort(port) || !PortState(port).Open) return;
  UartPortState& p = PortState(port);
  Cli();
  const int32_t clamped =
      speed < kLowestSpeed ? kLowestSpeed : (speed > kHighestSpeed ? kHighestSpeed : speed);
  // The divisor of 50 bits per second over the speed's fiftieths, as the driver has always
  // reckoned it (a division in one step rounds some speeds the other way).
  const auto divisor =
      static_cast<uint16_t>(std::lround(Chip::kClockBitsPerSecond / 50.0 / (clamped / 50.0)));
  uint8_t line = 0;
  switch (parity) {
    case 'O':
    case 'o':
      line = Chip::kOddParityLine;
      break;
    case 'E':
    case 'e':
      line = Chip::kEvenParityLine;
      break;
    case 'M':
    case 'm':
      line = Chip::kMarkParityLine;
      break;
    case 'S':
    case 's':
      line = Chip::kSpaceParityLine;
      break;
    default:
      break;
  }
  if (stop_bits == 2) line |= Chip::kTwoStopBits;
  line |= (data_bits >= Chip::kShortestWord && data_bits <= 8)
              ? static_cast<uint8_t>(data_bits - Chip::kShortestWord)
              : Chip::kWordLengthBits;
  Read(p, Chip::kLineStatus);
  Read(p, Chip::kData);
  Write(p, Chip::kLineControl, line);
  Write(p, Chip::kLineControl,
        static_cast<uint8_t>(Read(p, Chip::kLineControl) | Chip::kDivisorLatch));
  Write(p, Chip::kData, static_cast<uint8_t>(divisor & 0xFF));
  Write(p, Chip::kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
  Write(p, Chip::kLineControl,
        static_cast<uint8_t>(Read(p, Chip::kLineControl) & ~Chip::kDivisorLatch));
  ReadStatusRegisters(p);
  Write(p, Chip::kModemControl, kDtrRtsOut2);
  UartFlush(port, UartBuffers::Both);
  Cli();  // UartFlush enabled interrupts again
  AcknowledgeControllers();
  Sti();
}

char UartReadChar(uint8_t port) {
  if (!ValidPort(port) || !PortState(port).Open) return 0;
  UartPortState& p = PortState(port);
  Cli();
  if (p.Flags & kReceiveEmpty) {
    Sti();
    return 0;
  }
  p.ReceiveRead = Advance(p.ReceiveRead, p.ReceiveSize);
  const auto c = static_cast<char>(p.ReceiveBuffer[p.ReceiveRead]);
  p.Flags &= static_cast<uint8_t>(~(kReceiveFull | kReceiveLost));
  if (p.ReceiveRead == p.ReceiveWrite) p.Flags |= kReceiveEmpty;
  Sti();
  return c;
}

void UartWriteChar(uint8_t port, char c) {
  if (!ValidPort(port) || !PortState(port).Open) return;
  UartPortState& p = PortState(port);
  while (p.Flags & (kTransmitFull | kTransmitRefused)) Tick();
  Cli();
  p.TransmitWrite = Advance(p.TransmitWrite, p.TransmitSize);
  p.TransmitBuffer[p.TransmitWrite] = static_cast<uint8_t>(c);
  if (p.TransmitWrite == p.TransmitRead) p.Flags |= kTransmitFull;
  p.Flags &= static_cast<uint8_t>(~kTransmitEmpty);
  Write(p, Chip::kInterruptEnable,
        static_cast<uint8_t>(Read(p, Chip::kInterruptEnable) | kTransmitInterrupt));
  Sti();
}

void UartFlush(uint8_t port, UartBuffers which) {
  if (!ValidPort(port) || !PortState(port).Open) return;
  UartPortState& p = PortState(port);
  Cli();
  if (which != UartBuffers::Output) {
    p.ReceiveWrite = p.ReceiveRead = 0;
    p.Flags = static_cast<uint8_t>((p.Flags & ~(kReceiveFull | kReceiveLost)) | kReceiveEmpty);
    ReadStatusRegisters(p);
  }
  if (which != UartBuffers::Input) {
    p.TransmitWrite = p.TransmitRead = 0;
    p.Flags =
        static_cast<uint8_t>((p.Flags & ~(kTransmitFull | kTransmitRefused)) | kTransmitEmpty);
    Read(p, Chip::kInterruptId);
    Read(p, Chip::kModemStatus);
    Read(p, Chip::kLineStatus);
  }
  Sti();
}

void UartDrain(uint8_t port) {
  if (!ValidPort(port) || !PortState(port).Open) return;
  const UartPortState& p = PortState(port);
  while (!(p.Flags & kTransmitEmpty) || (Read(p, Chip::kInterruptEnable) & kTransmitInterrupt))
    Tick();
}

bool UartCtsOff(uint8_t port) {
  return ValidPort(port) && !(Read(PortState(port), Chip::kModemStatus) & Chip::kCts);
}

bool UartTransmitterBusy(uint8_t port) {
  return ValidPort(port) && !(Read(PortState(port), Chip::kLineStatus) & Chip::kHoldingEmpty);
}

bool UartCarrier(uint8_t port) {
  return ValidPort(port) && (Read(PortState(port), Chip::kModemStatus) & Chip::kDcd);
}

}  // namespace vek
