#include "machine/pic_8259.h"

#include <bit>

#include "machine/per_run.h"

namespace vek {
namespace {

PerRun<InterruptControllers> controllers;

constexpr uint8_t kInitialize = 0x10;    // command port: ICW1
constexpr uint8_t kOperation3 = 0x08;    // command port: OCW3 (else OCW2)
constexpr uint8_t kNeedsIcw4 = 0x01;     // in ICW1
constexpr uint8_t kSingle = 0x02;        // in ICW1: no cascade, no ICW3
constexpr uint8_t kReadRegister = 0x02;  // in OCW3: bit 0 then picks IRR (0) or ISR (1)

}  // namespace

InterruptControllers& Pics = *controllers;

uint8_t Pic8259::Read(uint8_t a0) const {
  if (a0 & 1) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::Write(uint8_t a0, uint8_t value) {
  if (a0 & 1) {
    switch (init_step_) {
      case 2:
        vector_base_ = static_cast<uint8_t>(value & 0xF8);
        init_step_ = single_ ? (needs_icw4_ ? 4 : 0) : 3;
        break;
      case 3:  // cascade wiring: fixed on a PC
        init_step_ = needs_icw4_ ? 4 : 0;
        break;
      case 4:  // mode: the PC's 8086 mode with normal end-of-interrupt is assumed
        init_step_ = 0;
        break;
      default:
        imr_ = value;
        break;
    }
    return;
  }
  if (value & kInitialize) {
    // A new initialisation forgets masks, requests and what was in service; a line that is
    // already high must fall and rise again before it counts.
    imr_ = 0;
    irr_ = 0;
    isr_ = 0;
    read_isr_ = false;
    single_ = (value & kSingle) != 0;
    needs_icw4_ = (value & kNeedsIcw4) != 0;
    init_step_ = 2;
    return;
  }
  if (value & kOperation3) {
    if (value & kReadRegister) read_isr_ = (value & 0x01) != 0;
    return;
  }
  // OCW2. Rotation is not modelled: the rotating forms act as their plain end-of-interrupt.
  switch (value >> 5) {
    case 1:  // non-specific
    case 5:
      EndOfInterrupt();
      break;
    case 3:  // specific
    case 7:
      isr_ &= static_cast<uint8_t>(~(1 << (value & 0x07)));
      break;
    default:
      break;
  }
}

int Pic8259::Request(uint8_t extra) const {
  const auto candidates = static_cast<uint8_t>((irr_ | extra) & ~imr_);
  if (candidates == 0) return -1;
  const int input = std::countr_zero(candidates);
  // Anything in service at this priority or above holds it off.
  return (isr_ & ((2u << input) - 1)) != 0 ? -1 : input;
}

void Pic8259::Acknowledge(int input) {
  const auto bit = static_cast<uint8_t>(1 << input);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
}

int AcknowledgeInterrupt() {
  if (!InterruptMayBeDue()) return -1;
  const int slave = Pics.Slave.Request();
  const int master = Pics.Master.Request(slave >= 0 ? 1 << kCascadeInput : 0);
  if (master < 0 || (master == kCascadeInput && slave < 0)) return -1;
  Pics.Master.Acknowledge(master);
  if (master != kCascadeInput) return master;
  Pics.Slave.Acknowledge(slave);
  return 8 + slave;
}

uint8_t IrqVector(int irq) {
  return irq < 8 ? static_cast<uint8_t>(Pics.Master.VectorBase() + irq)
                 : static_cast<uint8_t>(Pics.Slave.VectorBase() + (irq - 8));
}

}  // namespace vek
