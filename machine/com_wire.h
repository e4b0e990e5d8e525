// What a COM port's far end looks like to the machine: bytes both ways, the modem lines, and
// the line settings. The host provides one per wired port; nothing here waits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek {

class ComWire {
 public:
  virtual ~ComWire() = default;

  // Copies bytes the far end has sent, oldest first, into buffer; gives how many.
  virtual size_t Receive(uint8_t* buffer, size_t capacity) = 0;
  // Takes as many bytes as it can hold; fewer, even none, while the far end takes nothing.
  virtual size_t Transmit(const uint8_t* data, size_t count) = 0;
  // Everything Transmit took has left for the far end.
  virtual bool TransmitEmpty() = 0;
  // How much of what Transmit took has not left yet: falling while the far end takes it.
  virtual size_t TransmitPending() { return TransmitEmpty() ? 0 : 1; }
  virtual void PurgeTransmit() = 0;
  virtual void PurgeReceive() = 0;

  // Carrier detect: the DCD line where the device has modem lines, otherwise "the far end
  // has not hung up". Clear-to-send: the CTS line where there is one, else on.
  virtual bool Carrier() = 0;
  virtual bool ClearToSend() = 0;

  virtual void SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity,
                       uint8_t stop_bits) = 0;
  virtual void SetModemControl(bool dtr, bool rts) = 0;

  // A count of what changed at the far end: bytes arrived, the modem lines, a hang-up. While
  // it stands, a wire whose Receive last gave nothing has nothing new, and a device that
  // polls it per byte need not ask. A wire that keeps no count gives a new number each time.
  virtual uint64_t News() { return ++uncounted_; }

 private:
  uint64_t uncounted_ = 0;
};

}  // namespace vek
