// A COM wire in memory for the machine's tests: the far end's bytes are queued by the test,
// what the machine sends is collected, and the test decides how much the far end takes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "machine/com_wire.h"

namespace vek {

class FakeWire final : public ComWire {
 public:
  struct Line {
    uint32_t BitsPerSecond = 0;
    uint8_t DataBits = 0;
    char Parity = 0;
    uint8_t StopBits = 0;
    bool operator==(const Line&) const = default;
  };
  struct ModemControl {
    bool Dtr = false;
    bool Rts = false;
    bool operator==(const ModemControl&) const = default;
  };

  size_t Receive(uint8_t* buffer, size_t capacity) override {
    ++ReceiveCalls;
    if (OnReceive) OnReceive(*this);
    const size_t count = std::min({capacity, Incoming.size(), MaxPerReceive});
    for (size_t i = 0; i < count; ++i) {
      buffer[i] = Incoming.front();
      Incoming.pop_front();
    }
    return count;
  }
  size_t Transmit(const uint8_t* data, size_t count) override {
    const size_t taken = std::min(count, Room);
    if (Room != kUnlimited) Room -= taken;
    Sent.append(reinterpret_cast<const char*>(data), taken);
    if (taken > 0) Draining = HoldsUntilDrained;
    return taken;
  }
  bool TransmitEmpty() override { return !Draining; }
  void PurgeTransmit() override {
    ++TransmitPurges;
    Draining = false;
  }
  void PurgeReceive() override {
    ++ReceivePurges;
    Incoming.clear();
  }
  bool Carrier() override { return CarrierOn; }
  bool ClearToSend() override { return CtsOn; }
  void SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity,
               uint8_t stop_bits) override {
    Lines.push_back(Line{bits_per_second, data_bits, parity, stop_bits});
  }
  void SetModemControl(bool dtr, bool rts) override {
    ModemControls.push_back(ModemControl{dtr, rts});
  }
  // As a host's wire counts it, when CountsNews; otherwise news at every look, as any wire
  // that keeps no count.
  uint64_t News() override { return CountsNews ? NewsCount : ComWire::News(); }

  // The caller sends these bytes.
  void Type(std::string_view bytes) {
    Incoming.insert(Incoming.end(), bytes.begin(), bytes.end());
    ++NewsCount;
  }
  // The caller's modem drops or raises the carrier.
  void SetCarrier(bool on) {
    CarrierOn = on;
    ++NewsCount;
  }

  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

  std::deque<uint8_t> Incoming;
  std::string Sent;
  size_t Room = kUnlimited;        // how many more bytes the far end takes
  bool HoldsUntilDrained = false;  // what was taken stays "on its way" until Draining is cleared
  bool Draining = false;
  bool CarrierOn = true;
  bool CtsOn = true;
  std::vector<Line> Lines;
  std::vector<ModemControl> ModemControls;
  int ReceiveCalls = 0;
  size_t MaxPerReceive = kUnlimited;  // a line that gives a chunk at a time, as telnet's does
  bool CountsNews = false;
  uint64_t NewsCount = 0;
  // Called at every Receive: lets a test change the far end while the machine waits.
  std::function<void(FakeWire&)> OnReceive;
  int TransmitPurges = 0;
  int ReceivePurges = 0;
};

}  // namespace vek
