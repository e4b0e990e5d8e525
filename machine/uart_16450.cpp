#include "machine/uart_16450.h"

#include "machine/com_wire.h"
#include "machine/host.h"
#include "machine/interrupts.h"

namespace vek {
namespace {

constexpr uint8_t kFormatBits =
    Uart16450::kWordLengthBits | Uart16450::kTwoStopBits | Uart16450::kParityBits;

char ParityLetter(uint8_t lcr) {
  switch (lcr & Uart16450::kParityBits) {
    case Uart16450::kOddParityLine:
      return 'O';
    case Uart16450::kEvenParityLine:
      return 'E';
    case Uart16450::kMarkParityLine:
      return 'M';
    case Uart16450::kSpaceParityLine:
      return 'S';
    default:
      return 'N';  // parity not enabled
  }
}

}  // namespace

uint8_t Uart16450::Read(uint8_t offset) {
  switch (offset & kRegisterBits) {
    case kData:
      if (lcr_ & kDivisorLatch) return static_cast<uint8_t>(divisor_ & 0xFF);
      Clear(kCauseReceived);
      return rbr_;
    case kInterruptEnable:
      if (lcr_ & kDivisorLatch) return static_cast<uint8_t>(divisor_ >> 8);
      return ier_;
    case kInterruptId: {
      const uint8_t id = Identify();
      // As on the chip, reporting the transmit-empty cause is what clears it.
      if (id == kTransmitEmptyCause) Clear(kCauseTransmit);
      return id;
    }
    case kLineControl:
      return lcr_;
    case kModemControl:
      return mcr_;
    case kLineStatus: {
      const uint8_t status = LineStatus();
      line_errors_ = 0;
      Clear(kCauseLine);
      return status;
    }
    case kModemStatus: {
      const uint8_t status = static_cast<uint8_t>(modem_lines_ | modem_deltas_);
      modem_deltas_ = 0;
      Clear(kCauseModem);
      return status;
    }
    default:
      return scratch_;
  }
}

void Uart16450::Write(uint8_t offset, uint8_t value) {
  switch (offset & kRegisterBits) {
    case kData:
      if (lcr_ & kDivisorLatch) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        line_changed_ = true;
      } else {
        TransmitByte(value);
      }
      break;
    case kInterruptEnable:
      if (lcr_ & kDivisorLatch) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        line_changed_ = true;
      } else {
        SetInterruptEnable(static_cast<uint8_t>(value & kInterruptEnableBits));
      }
      break;
    case kInterruptId:
      break;  // no FIFO control register on a 16450
    case kLineControl:
      if ((value ^ lcr_) & kFormatBits) line_changed_ = true;
      lcr_ = value;
      break;
    case kModemControl:
      SetModemControl(static_cast<uint8_t>(value & kModemControlBits));
      break;
    case kLineStatus:
    case kModemStatus:
      break;  // read-only
    default:
      scratch_ = value;
      break;
  }
}

void Uart16450::Connect(ComWire* wire) {
  wire_ = wire;
  wire_drained_ = false;
  if (Loopback()) return;
  modem_lines_ = 0;
  if (wire_ != nullptr) {
    modem_lines_ = kDsr;
    if (wire_->ClearToSend()) modem_lines_ |= kCts;
    if (wire_->Carrier()) modem_lines_ |= kDcd;
  }
}

void Uart16450::PassTime() {
  // Settings reach the wire once the program has finished writing them: never half a
  // divisor while the latch is still open.
  if (line_changed_ && !(lcr_ & kDivisorLatch)) PushLineSettings();
  if (wire_ == nullptr || Loopback()) return;
  if (holding_full_) PassHeldByte();
  // A wire that had nothing, with no news since, has still nothing: neither a byte nor a
  // change of its lines. A driver sending a listing passes time at every byte.
  const uint64_t news = wire_->News();
  if (news == seen_news_ && wire_drained_) return;
  seen_news_ = news;
  wire_drained_ = false;
  if (!DataReady()) {
    uint8_t byte = 0;
    if (wire_->Receive(&byte, 1) == 1) {
      rbr_ = static_cast<uint8_t>(byte & WordMask());
      Raise(kCauseReceived);
    } else {
      wire_drained_ = true;
    }
  }
  SampleModemLines();
}

void Uart16450::TransmitByte(uint8_t value) {
  thr_ = static_cast<uint8_t>(value & WordMask());
  holding_full_ = true;
  Clear(kCauseTransmit);
  if (Loopback()) {
    if (DataReady()) {
      line_errors_ |= kOverrun;
      Raise(kCauseLine);
    }
    rbr_ = thr_;
    holding_full_ = false;
    Raise(kCauseReceived | kCauseTransmit);
  } else if (wire_ == nullptr) {
    holding_full_ = false;  // shifted out onto a line with nothing at its end
    Raise(kCauseTransmit);
  } else {
    OfferToWire();
  }
}

void Uart16450::OfferToWire() {
  if (!CarrierDetected()) return;  // held until the next turn
  const bool given_up = given_up_ || CtrlBreakRaised();
  // A line given up is tried again now and then; meanwhile bytes leave into nothing, and
  // the wire is not asked (a refusal would make the host wait for it).
  if (given_up && !ProbeDue()) {
    ShiftedOut();
    return;
  }
  if (wire_->Transmit(&thr_, 1) == 1) {
    given_up_ = false;
    ShiftedOut();
    return;
  }
  if (given_up) {
    ShiftedOut();
    return;
  }
  if (!refused_) {
    refused_ = true;
    held_since_ = TheHost().Milliseconds();
  }
}

// A turn of time for a byte still in the register.
void Uart16450::PassHeldByte() {
  if (!CarrierDetected()) {
    ShiftedOut();  // onto the dead line
    return;
  }
  OfferToWire();
  if (holding_full_ && TheHost().Milliseconds() - held_since_ >= kGiveUpMilliseconds) {
    given_up_ = true;
    ShiftedOut();
  }
}

bool Uart16450::ProbeDue() {
  const uint64_t now = TheHost().Milliseconds();
  if (now < probe_at_) return false;
  probe_at_ = now + kProbeMilliseconds;
  return true;
}

void Uart16450::ShiftedOut() {
  holding_full_ = false;
  refused_ = false;
  Raise(kCauseTransmit);
}

void Uart16450::SetInterruptEnable(uint8_t value) {
  // Switching the transmit-empty interrupt on while the holding register is empty raises
  // it, whether or not an earlier one was already taken: drivers rely on this to restart.
  const bool switched_on = (value & kTransmitEmptyInterrupt) && !(ier_ & kTransmitEmptyInterrupt);
  ier_ = value;
  if (switched_on && !holding_full_) Raise(kCauseTransmit);
}

void Uart16450::SetModemControl(uint8_t value) {
  const bool loop_changed = ((value ^ mcr_) & kLoop) != 0;
  mcr_ = value;
  // In loopback the modem control outputs are held inactive.
  const uint8_t outputs = Loopback() ? 0 : static_cast<uint8_t>(mcr_ & (kDtr | kRts));
  if (wire_ != nullptr && (!modem_control_pushed_ || outputs != pushed_modem_control_)) {
    modem_control_pushed_ = true;
    pushed_modem_control_ = outputs;
    wire_->SetModemControl((outputs & kDtr) != 0, (outputs & kRts) != 0);
  }
  if (Loopback() || loop_changed) SampleModemLines();
}

void Uart16450::SampleModemLines() {
  uint8_t lines = 0;
  if (Loopback()) {
    if (mcr_ & kRts) lines |= kCts;
    if (mcr_ & kDtr) lines |= kDsr;
    if (mcr_ & kOut1) lines |= kRing;
    if (mcr_ & kOut2) lines |= kDcd;
  } else if (wire_ != nullptr) {
    lines = kDsr;
    if (wire_->ClearToSend()) lines |= kCts;
    if (wire_->Carrier()) lines |= kDcd;
  }
  SetModemLines(lines);
}

void Uart16450::SetModemLines(uint8_t lines) {
  const uint8_t changed = lines ^ modem_lines_;
  if (changed & kCts) modem_deltas_ |= kDeltaCts;
  if (changed & kDsr) modem_deltas_ |= kDeltaDsr;
  if ((changed & kRing) && !(lines & kRing)) modem_deltas_ |= kTrailingRing;
  if (changed & kDcd) modem_deltas_ |= kDeltaDcd;
  if (modem_deltas_) Raise(kCauseModem);
  modem_lines_ = lines;
}

void Uart16450::PushLineSettings() {
  line_changed_ = false;
  // A zero divisor names no speed; the wire keeps what it has.
  if (wire_ == nullptr || divisor_ == 0) return;
  const auto format = static_cast<uint8_t>(lcr_ & kFormatBits);
  if (line_pushed_ && divisor_ == pushed_divisor_ && format == pushed_format_) return;
  line_pushed_ = true;
  pushed_divisor_ = divisor_;
  pushed_format_ = format;
  wire_->SetLine(kClockBitsPerSecond / divisor_,
                 static_cast<uint8_t>(kShortestWord + (lcr_ & kWordLengthBits)), ParityLetter(lcr_),
                 (lcr_ & kTwoStopBits) ? 2 : 1);
}

}  // namespace vek
