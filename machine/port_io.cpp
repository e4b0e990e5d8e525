// The I/O bus, the CPU's interrupt flag and the delivery of hardware interrupts.
#include "machine/port_io.h"

#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/pic_8259.h"
#include "machine/serial_hardware.h"

namespace vek {
namespace {

struct Cpu {
  bool InterruptFlag = true;
};

PerRun<Cpu> cpu;
Cpu& Processor = *cpu;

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

// The controllers sit at 20h/21h and A0h/A1h.
bool IsPicPort(uint16_t port) {
  return (port & 0xFF7E) == 0x20;
}

}  // namespace

uint8_t InPort(uint16_t port) {
  uint8_t value = 0xFF;
  if (IsPicPort(port)) {
    PicRead(port, value);
  } else {
    SerialRead(port, value);
  }
  if (Processor.InterruptFlag && InterruptMayBeDue()) DeliverInterrupts();
  return value;
}

void OutPort(uint16_t port, uint8_t value) {
  if (IsPicPort(port)) {
    PicWrite(port, value);
  } else {
    SerialWrite(port, value);
  }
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
