#include "host/vt_home.h"

#include <string_view>

namespace vek {
namespace {

constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr std::string_view kHome = "\x1b[H";

}  // namespace

void VtHome::ToCaller(std::span<const uint8_t> bytes, std::string& out) {
  for (const uint8_t byte : bytes) {
    out += static_cast<char>(byte);
    if (static_cast<char>(byte) == kClearScreen[matched_]) {
      if (++matched_ < kClearScreen.size()) continue;
      out += kHome;
      matched_ = 0;
    } else {
      // Only ESC starts the sequence again.
      matched_ = static_cast<char>(byte) == kClearScreen[0] ? 1 : 0;
    }
  }
}

}  // namespace vek
