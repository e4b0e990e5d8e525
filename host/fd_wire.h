// A COM port's far end on Linux descriptors: a serial device or pty (tty:PATH), an inherited
// socket or pty (fd:N), standard input and output (stdio), or a socket the door connects to
// (tcp:HOST:PORT, unix:PATH). The machine only ever touches
// the in-memory buffers; the host moves them to and from the descriptors in Pump, so the
// per-byte path makes no system call and nothing here waits unless asked to.
#pragma once

#include <poll.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/wire_address.h"
#include "machine/byte_ring.h"
#include "machine/com_wire.h"

namespace vek {

class FdWire final : public ComWire {
 public:
  static constexpr size_t kReceiveBufferSize = 64 * 1024;
  // No more waits on the way to the far end than a real line holds in flight, so that a
  // purge or a dead line costs the caller little: this buffer, and a socket's own send
  // buffer kept at its smallest while the wire has it.
  static constexpr size_t kTransmitBufferSize = 1024;
  static constexpr size_t kMaxPollFds = 2;

  // Opens the wire by its kind's opener. Gives nullptr and why when it cannot be used.
  static std::unique_ptr<FdWire> Open(const WireAddress& wire, std::string& reason);
  // The same for a wire as written ("tty:PATH", "fd:N", ...), or why it is none.
  static std::unique_ptr<FdWire> Open(std::string_view wire, std::string& reason);
  // A wire whose far end is gone from the start: no carrier, nothing arrives, and whatever
  // is sent is dropped.
  static std::unique_ptr<FdWire> WithoutFarEnd();

  // Puts the descriptors back as they were found; closes them when the wire opened them.
  ~FdWire() override;
  FdWire(const FdWire&) = delete;
  FdWire& operator=(const FdWire&) = delete;

  size_t Receive(uint8_t* buffer, size_t capacity) override;
  size_t Transmit(const uint8_t* data, size_t count) override;
  bool TransmitEmpty() override;
  size_t TransmitPending() override;
  void PurgeTransmit() override;
  void PurgeReceive() override;
  bool Carrier() override { return !hung_up_ && (!modem_lines_ || dcd_); }
  uint64_t News() override { return news_; }
  bool ClearToSend() override { return !modem_lines_ || cts_; }
  void SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity,
               uint8_t stop_bits) override;
  void SetModemControl(bool dtr, bool rts) override;

  // Moves bytes between the buffers and the descriptors as far as they go without waiting,
  // and reads the modem lines. True when bytes arrived.
  bool Pump();
  // What to wait on for this wire: readable while there is room to receive, writable while
  // bytes wait to be sent. Gives how many entries it filled (none once hung up).
  size_t PollFds(pollfd* out) const;
  // What poll() said of the entries PollFds filled: a hang-up or an error ends the carrier.
  void TakePollResult(const pollfd* fds, size_t count);
  // Transmit refused bytes since the last call: the door is waiting for room.
  bool TakeTransmitRefused();
  bool TransmitRefused() const { return transmit_refused_; }
  // Sends what is still buffered, waiting while the far end keeps taking it: until stall_ms
  // have passed without progress (counted from the last time it took anything), up to
  // limit_ms in all.
  void Drain(int stall_ms, int limit_ms);
  // The far end is gone for good (EOF, a reset, or the caller's terminal hung up).
  void HangUp();

  size_t TransmitRoom() const { return hung_up_ ? kTransmitBufferSize : transmit_.Room(); }
  bool HungUp() const { return hung_up_; }
  bool HasModemLines() const { return modem_lines_; }
  // The terminal mode the wire found on a tty read descriptor, for a crash to put back.
  bool OriginalTerminalMode(int& fd, termios& mode) const;

 private:
  // One descriptor of the wire and how it was found.
  struct Descriptor {
    int Fd = -1;
    int Flags = 0;  // file status flags before the wire set O_NONBLOCK
    bool IsTerminal = false;
    bool IsSocket = false;
    bool IsPty = false;  // a pseudo-terminal's slave: it holds no bytes of its own to count
    int SendBuffer = 0;  // a socket's SO_SNDBUF before the wire made it small
    termios Mode{};      // before the wire made it raw
  };

  FdWire(int read_fd, int write_fd, bool owned);
  void Prepare(Descriptor& d);
  void Restore(Descriptor& d);
  bool Shared() const { return read_.Fd == write_.Fd; }
  void ReadModemLines();
  void WriteOut();
  bool ReadIn();

  Descriptor read_;
  Descriptor write_;
  bool owned_ = false;
  ByteRing receive_{kReceiveBufferSize};
  ByteRing transmit_{kTransmitBufferSize};
  int64_t progress_ms_ = 0;  // when the far end last took bytes (monotonic)
  bool hung_up_ = false;
  uint64_t news_ = 0;  // bytes read in, modem lines changed, hung up
  bool transmit_refused_ = false;
  bool modem_lines_ = false;
  bool dcd_ = false;
  bool cts_ = false;
  int kernel_pending_ = 0;  // bytes a tty still holds after we wrote them
};

}  // namespace vek
