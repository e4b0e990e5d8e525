// A COM wire seen through what the caller's end speaks: telnet (--telnet), a UTF-8
// terminal (--utf8) and a VT-style one that does not home the cursor on a clear (--vt). The machine
// gets and gives plain CP437 bytes; the wire underneath carries what the caller's end expects. Both
// ways the order is the protocol's: telnet next to the wire, the character set next to the door.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/telnet_filter.h"
#include "host/utf8_codec.h"
#include "host/vt_home.h"
#include "machine/com_wire.h"

namespace vek {

class CallerCodecWire final : public ComWire {
 public:
  // The door's telnet offers go to the line at once.
  CallerCodecWire(ComWire& line, bool telnet, bool utf8, bool vt = false);

  size_t Receive(uint8_t* buffer, size_t capacity) override;
  // Takes all of data once the line has taken everything before it, none until then.
  size_t Transmit(const uint8_t* data, size_t count) override;
  bool TransmitEmpty() override;
  // What the line holds goes; the rest of one Transmit that the line had no room for still
  // follows, so no character or telnet answer is ever cut in half.
  void PurgeTransmit() override;
  void PurgeReceive() override;
  bool Carrier() override { return line_.Carrier(); }
  uint64_t News() override { return line_.News(); }
  bool ClearToSend() override { return line_.ClearToSend(); }
  void SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity,
               uint8_t stop_bits) override {
    line_.SetLine(bits_per_second, data_bits, parity, stop_bits);
  }
  void SetModemControl(bool dtr, bool rts) override { line_.SetModemControl(dtr, rts); }

  // Hands the line what it has not taken yet, as far as it takes it.
  void Flush();

 private:
  // Reads from the line until something for the door came of it or the line is empty.
  void Refill();

  ComWire& line_;
  std::unique_ptr<TelnetFilter> telnet_;
  std::unique_ptr<Utf8Decoder> utf8_;
  std::unique_ptr<VtHome> vt_;
  std::string received_;  // for the door, from received_at_ on
  size_t received_at_ = 0;
  std::string unsent_;  // for the line, not taken yet
};

}  // namespace vek
