// The I/O bus, the CPU's interrupt flag and the delivery of hardware interrupts.
#include "machine/port_io.h"

#include <array>

#include "machine/bus.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/pic_8259.h"
#include "machine/serial_hardware.h"
#include "machine/uart_16450.h"

namespace vek {
namespace {

struct Cpu {
  bool InterruptFlag = true;
};

PerRun<Cpu> cpu;
Cpu& Processor = *cpu;

// Each port's device and the register it is of that device, in one look-up.
enum : uint8_t { kNoDevice, kMasterPic, kSlavePic, kFirstSerial };

// device << 8 | register, for every port. The table lives for the process, not the run: a
// run's map places its devices on it and takes them off again at its end, so only the pages
// that hold a device's ports (all below 1000h on a PC) are ever touched.
std::array<uint16_t, 0x10000> bus_entries;

struct BusMap {
  std::array<uint16_t, 0x10000>& Entries = bus_entries;
  SerialJumpers Serial;  // where the cards were placed

  BusMap() {
    Place(0x20, 2, kMasterPic);
    Place(0xA0, 2, kSlavePic);
    PlaceSerial(Serial);
  }
  ~BusMap() {
    RemoveSerial();
    for (const uint16_t pic : {0x20, 0x21, 0xA0, 0xA1}) Entries[pic] = 0;
  }
  BusMap(const BusMap&) = delete;
  BusMap& operator=(const BusMap&) = delete;

  void Place(uint16_t first, int count, uint8_t device) {
    for (int offset = 0; offset < count; ++offset)
      Entries[static_cast<uint16_t>(first + offset)] = static_cast<uint16_t>(device << 8 | offset);
  }
  void RemoveSerial() {
    for (const uint16_t base : Serial.Base) {
      for (int offset = 0; offset < Uart16450::kRegisterCount; ++offset) {
        uint16_t& entry = Entries[static_cast<uint16_t>(base + offset)];
        if ((entry >> 8) >= kFirstSerial) entry = 0;
      }
    }
  }
  void PlaceSerial(const SerialJumpers& jumpers) {
    RemoveSerial();
    Serial = jumpers;
    for (int card = 0; card < 4; ++card) {
      for (int offset = 0; offset < Uart16450::kRegisterCount; ++offset) {
        uint16_t& entry = Entries[static_cast<uint16_t>(jumpers.Base[card] + offset)];
        const int device = entry >> 8;
        if (device == kNoDevice) {
          entry = static_cast<uint16_t>((kFirstSerial + card) << 8 | offset);
        } else if (device >= kFirstSerial) {
          entry = static_cast<uint16_t>((kFirstSerial + kSerialConflict) << 8 |
                                        (entry & Uart16450::kRegisterBits));
        }
      }
    }
  }
};

PerRun<BusMap> bus_map;
BusMap& Bus = *bus_map;

// A handler that keeps raising new interrupts would otherwise hold the program here for
// ever; what is left over is delivered at the next point.
constexpr int kMaxDeliveriesPerPoint = 256;

constexpr uint8_t kCascadeIrq = 2;
constexpr uint8_t kRedirectedIrq = 9;  // the bus's IRQ 2 on an AT

// What the BIOS's own handler does with an interrupt nobody hooked: acknowledge and return.
// IRQ 9 it hands on to the IRQ 2 vector, as an AT BIOS does for cards on the old line.
void BiosHandler(int irq) {
  if (irq < 8) {
    Pics.Master.EndOfInterrupt();
    return;
  }
  Pics.Slave.EndOfInterrupt();
  if (irq == kRedirectedIrq) {
    if (InterruptHandler redirected = GetIntVec(IrqVector(kCascadeIrq))) {
      redirected();  // that handler acknowledges the master
      return;
    }
  }
  Pics.Master.EndOfInterrupt();
}

// The return from an interrupt restores the flag, even when the handler ends the program.
struct InterruptFrame {
  InterruptFrame() { Processor.InterruptFlag = false; }
  ~InterruptFrame() { Processor.InterruptFlag = true; }
  InterruptFrame(const InterruptFrame&) = delete;
  InterruptFrame& operator=(const InterruptFrame&) = delete;
};

[[gnu::noinline]] void DeliverInterrupts() {
  for (int delivered = 0; Processor.InterruptFlag && delivered < kMaxDeliveriesPerPoint;
       ++delivered) {
    // Most turns end here, after the handler: nothing more is due.
    if (!InterruptMayBeDue()) return;
    const int irq = AcknowledgeInterrupt();
    if (irq < 0) return;
    InterruptFrame frame;
    if (InterruptHandler handler = GetIntVec(IrqVector(irq))) {
      handler();
    } else {
      BiosHandler(irq);
    }
  }
}

uint8_t ReadDevice(uint16_t entry) {
  const auto offset = static_cast<uint8_t>(entry & 0xFF);
  switch (entry >> 8) {
    case kNoDevice:
      return 0xFF;
    case kMasterPic:
      return Pics.Master.Read(offset);
    case kSlavePic:
      return Pics.Slave.Read(offset);
    default:
      return SerialRead((entry >> 8) - kFirstSerial, offset);
  }
}

void WriteDevice(uint16_t entry, uint8_t value) {
  const auto offset = static_cast<uint8_t>(entry & 0xFF);
  switch (entry >> 8) {
    case kNoDevice:
      return;
    case kMasterPic:
      Pics.Master.Write(offset, value);
      return;
    case kSlavePic:
      Pics.Slave.Write(offset, value);
      return;
    default:
      SerialWrite((entry >> 8) - kFirstSerial, offset, value);
      return;
  }
}

}  // namespace

void BusPlaceSerialCards(const SerialJumpers& jumpers) {
  Bus.PlaceSerial(jumpers);
}

uint8_t InPort(uint16_t port) {
  const uint8_t value = ReadDevice(Bus.Entries[port]);
  if (Processor.InterruptFlag && InterruptMayBeDue()) DeliverInterrupts();
  return value;
}

void OutPort(uint16_t port, uint8_t value) {
  WriteDevice(Bus.Entries[port], value);
  if (Processor.InterruptFlag && InterruptMayBeDue()) DeliverInterrupts();
}

void Cli() {
  Processor.InterruptFlag = false;
}

void Sti() {
  Processor.InterruptFlag = true;
  PassTime();
}

bool InterruptsEnabled() {
  return Processor.InterruptFlag;
}

void PassTime() {
  SerialPassTime();
  FossilPassTime();
  if (Processor.InterruptFlag && InterruptMayBeDue()) DeliverInterrupts();
}

}  // namespace vek
