// The two 8259A interrupt controllers of an AT: the master at 20h/21h takes IRQ 0-7, the
// slave at A0h/A1h takes IRQ 8-15 and reaches the CPU through the master's input 2.
//
// Inputs are edge-triggered, as the PC programs them: a rising line latches a request, a
// line that falls before the CPU took the request withdraws it. Priorities are fixed (input
// 0 highest), an interrupt in service holds off itself and everything below it until its
// end-of-interrupt, and the initialisation words are accepted (the vector base is kept).
#pragma once

#include <cstdint>

namespace vek {

class Pic8259 {
 public:
  Pic8259(uint8_t vector_base, uint8_t mask) : vector_base_(vector_base), imr_(mask) {}

  // a0: 0 for the command port (20h/A0h), 1 for the data port (21h/A1h).
  uint8_t Read(uint8_t a0) const;
  void Write(uint8_t a0, uint8_t value);

  void SetLine(uint8_t input, bool level) {
    const auto bit = static_cast<uint8_t>(1 << (input & 0x07));
    if (level) {
      if (!(lines_ & bit)) irr_ |= bit;
      lines_ |= bit;
    } else {
      irr_ &= static_cast<uint8_t>(~bit);
      lines_ &= static_cast<uint8_t>(~bit);
    }
  }
  // The input that would interrupt now, or -1; `extra` adds requests from outside (the
  // slave on the master's cascade input).
  int Request(uint8_t extra = 0) const;
  void Acknowledge(int input);
  void EndOfInterrupt() { isr_ &= static_cast<uint8_t>(isr_ - 1); }  // the highest in service
  bool MaybeRequesting() const { return (irr_ & ~imr_) != 0; }

  uint8_t VectorBase() const { return vector_base_; }

 private:
  uint8_t vector_base_;
  uint8_t imr_;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t lines_ = 0;
  bool read_isr_ = false;
  uint8_t init_step_ = 0;  // the initialisation word expected next on the data port; 0: none
  bool single_ = false;
  bool needs_icw4_ = false;
};

struct InterruptControllers {
  // As the BIOS leaves them: timer, keyboard, cascade and floppy open on the master, the
  // IRQ 2 redirection open on the slave.
  Pic8259 Master{0x08, 0xB8};
  Pic8259 Slave{0x70, 0xFD};
};

extern InterruptControllers& Pics;

constexpr uint8_t kCascadeInput = 2;

// A device's interrupt line, IRQ 0-15. On an AT the bus's IRQ 2 arrives as IRQ 9.
inline void SetIrqLine(uint8_t irq, bool level) {
  if (irq == kCascadeInput) irq = 9;
  if (irq < 8) {
    Pics.Master.SetLine(irq, level);
  } else if (irq < 16) {
    Pics.Slave.SetLine(static_cast<uint8_t>(irq - 8), level);
  }
}
// The CPU's interrupt acknowledge: the IRQ to serve now (its request moves into service on
// its controller, and on the master for a slave IRQ), or -1 when none is due.
int AcknowledgeInterrupt();
// False when no IRQ can be due: the cheap test before an acknowledge.
inline bool InterruptMayBeDue() {
  return Pics.Master.MaybeRequesting() || Pics.Slave.MaybeRequesting();
}
uint8_t IrqVector(int irq);

}  // namespace vek
