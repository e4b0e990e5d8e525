// Moving text through a COM wire in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/com_wire.h"

namespace vek {

// Everything the wire has received so far.
inline std::string ReceiveAll(ComWire& wire) {
  std::string got;
  uint8_t buffer[4096];
  size_t n;
  while ((n = wire.Receive(buffer, sizeof buffer)) > 0)
    got.append(reinterpret_cast<char*>(buffer), n);
  return got;
}

// Gives how many of the bytes the wire took.
inline size_t TransmitText(ComWire& wire, std::string_view text) {
  return wire.Transmit(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace vek
