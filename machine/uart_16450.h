// An 8250-family 16450 UART, the chip without a FIFO: eight registers at
// consecutive port addresses, and a ComWire as the far end of its line.
//
// Bytes and modem lines move only when time passes (PassTime): a byte written to the
// transmit holding register is offered to the wire at once and, while the wire takes
// nothing, again at every later turn; the next received byte is taken from the wire only
// after the last one has been read, so the model itself never overruns.
//
// A line without carrier takes nothing: the byte stays in the register until the next
// turn, so a driver waiting on the register sees the carrier gone, and then leaves into
// nothing. A byte the wire has not taken for kGiveUpMilliseconds is given up, and so is
// every byte after it until the wire takes one again: a caller who never reads holds no
// wait for longer. After Ctrl-Break nothing waits for the wire at all.
#pragma once

#include <cstdint>

namespace vek {

class ComWire;

class Uart16450 {
 public:
  // Offsets from the base address.
  enum Register : uint8_t {
    kData = 0,             // receive buffer / transmit holding; divisor low while DLAB is set
    kInterruptEnable = 1,  // divisor high while DLAB is set
    kInterruptId = 2,      // writes are lost: the 16450 has no FIFO control
    kLineControl = 3,
    kModemControl = 4,
    kLineStatus = 5,
    kModemStatus = 6,
    kScratch = 7,
  };

  static constexpr int kRegisterCount = 8;
  static constexpr uint8_t kRegisterBits = kRegisterCount - 1;  // the address lines it decodes

  // Interrupt enable bits.
  static constexpr uint8_t kReceivedDataInterrupt = 0x01;
  static constexpr uint8_t kTransmitEmptyInterrupt = 0x02;
  static constexpr uint8_t kLineStatusInterrupt = 0x04;
  static constexpr uint8_t kModemStatusInterrupt = 0x08;
  static constexpr uint8_t kInterruptEnableBits = 0x0F;
  // Interrupt identification: bit 0 clear while a cause is pending, bits 1-2 the cause of
  // the highest priority.
  static constexpr uint8_t kNoInterruptPending = 0x01;
  static constexpr uint8_t kInterruptCauseBits = 0x06;
  static constexpr uint8_t kModemStatusCause = 0x00, kTransmitEmptyCause = 0x02,
                           kReceivedDataCause = 0x04, kLineStatusCause = 0x06;
  // Line control bits: the word length less 5, two stop bits, the parity, the divisor latch.
  static constexpr uint8_t kWordLengthBits = 0x03;
  static constexpr uint8_t kShortestWord = 5;
  static constexpr uint8_t kTwoStopBits = 0x04;
  static constexpr uint8_t kParityEnable = 0x08, kEvenParity = 0x10, kStickParity = 0x20;
  static constexpr uint8_t kParityBits = kParityEnable | kEvenParity | kStickParity;
  static constexpr uint8_t kOddParityLine = kParityEnable;
  static constexpr uint8_t kEvenParityLine = kParityEnable | kEvenParity;
  static constexpr uint8_t kMarkParityLine = kParityEnable | kStickParity;  // the bit always 1
  static constexpr uint8_t kSpaceParityLine = kParityBits;                  // the bit always 0
  static constexpr uint8_t kDivisorLatch = 0x80;
  // Modem control bits.
  static constexpr uint8_t kDtr = 0x01, kRts = 0x02, kOut1 = 0x04, kOut2 = 0x08, kLoop = 0x10;
  static constexpr uint8_t kModemControlBits = 0x1F;
  // Line status bits.
  static constexpr uint8_t kDataReady = 0x01, kOverrun = 0x02, kHoldingEmpty = 0x20,
                           kTransmitterEmpty = 0x40;
  // Modem status bits.
  static constexpr uint8_t kDeltaCts = 0x01, kDeltaDsr = 0x02, kTrailingRing = 0x04,
                           kDeltaDcd = 0x08, kCts = 0x10, kDsr = 0x20, kRing = 0x40, kDcd = 0x80;

  // The divisor latch divides this: 1.8432 MHz / 16.
  static constexpr uint32_t kClockBitsPerSecond = 115200;

  static constexpr uint64_t kGiveUpMilliseconds = 2000;
  static constexpr uint64_t kProbeMilliseconds = 100;  // how often a given-up wire is tried

  uint8_t Read(uint8_t offset);
  void Write(uint8_t offset, uint8_t value);

  // The far end of the line, or nullptr for a port with nothing connected. The modem lines
  // are taken as they stand, without reporting a change.
  void Connect(ComWire* wire);
  void PassTime();

  // The INTR pin as the PC sees it: only while OUT2 opens its gate.
  bool InterruptOutput() const { return (mcr_ & kOut2) != 0 && (causes_ & ier_) != 0; }

 private:
  // Pending causes are kept as bits in the enable register's order; the chip names them by
  // its own priorities: line status, received data, holding register empty, modem status.
  static constexpr uint8_t kCauseReceived = 0x01, kCauseTransmit = 0x02, kCauseLine = 0x04,
                           kCauseModem = 0x08;
  uint8_t Identify() const {
    const uint8_t pending = causes_ & ier_;
    if (pending & kCauseLine) return kLineStatusCause;
    if (pending & kCauseReceived) return kReceivedDataCause;
    if (pending & kCauseTransmit) return kTransmitEmptyCause;
    if (pending & kCauseModem) return kModemStatusCause;
    return kNoInterruptPending;
  }
  bool DataReady() const { return (causes_ & kCauseReceived) != 0; }
  void Raise(uint8_t cause) { causes_ |= cause; }
  void Clear(uint8_t cause) { causes_ &= static_cast<uint8_t>(~cause); }
  uint8_t LineStatus() const {
    uint8_t status = line_errors_;
    if (DataReady()) status |= kDataReady;
    // The wire is the shift register: what it took has left the UART.
    if (!holding_full_) status |= kHoldingEmpty | kTransmitterEmpty;
    return status;
  }
  uint8_t WordMask() const {
    return static_cast<uint8_t>(0xFF >> (kWordLengthBits - (lcr_ & kWordLengthBits)));
  }
  bool Loopback() const { return (mcr_ & kLoop) != 0; }
  void TransmitByte(uint8_t value);
  void OfferToWire();
  void PassHeldByte();
  void ShiftedOut();
  bool ProbeDue();
  bool CarrierDetected() const { return (modem_lines_ & kDcd) != 0; }
  void SetInterruptEnable(uint8_t value);
  void SetModemControl(uint8_t value);
  void SampleModemLines();
  void SetModemLines(uint8_t lines);
  void PushLineSettings();

  ComWire* wire_ = nullptr;
  uint8_t rbr_ = 0;
  uint8_t thr_ = 0;
  uint8_t causes_ = 0;         // the received data cause is RBR holding a byte
  bool holding_full_ = false;  // THR holds a byte the wire has not taken yet
  bool refused_ = false;       // ... and the wire has refused it since held_since_
  bool given_up_ = false;      // the wire took nothing for too long: bytes go into nothing
  uint64_t held_since_ = 0;
  uint64_t probe_at_ = 0;
  // The wire's news when it was last asked for a byte, and whether it then had none.
  uint64_t seen_news_ = 0;
  bool wire_drained_ = false;
  uint8_t ier_ = 0;
  uint8_t lcr_ = kWordLengthBits;  // eight bits, no parity, one stop bit
  uint8_t mcr_ = 0;
  uint8_t line_errors_ = 0;   // overrun, parity, framing, break: LSR bits 1-4
  uint8_t modem_lines_ = 0;   // MSR bits 4-7
  uint8_t modem_deltas_ = 0;  // MSR bits 0-3
  uint8_t scratch_ = 0;
  uint16_t divisor_ = 12;  // 9600 bits per second

  // What the wire was last told, so that it hears only of changes.
  bool line_changed_ = false;
  bool line_pushed_ = false;
  uint16_t pushed_divisor_ = 0;
  uint8_t pushed_format_ = 0;
  bool modem_control_pushed_ = false;
  uint8_t pushed_modem_control_ = 0;
};

}  // namespace vek
