// What PCBoard's binary drop file holds beyond plain fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vek {

// PCBoard's record at the start of its drop file.
using PcboardRecord = std::array<uint8_t, 128>;

// A Microsoft Binary Format single, whole part only (cut toward zero).
double MbfSingleToReal(std::span<const uint8_t, 4> bytes);
// The minutes left that a PCBoard 12 record gives, 0 to 255.
uint8_t Pcb12MinutesLeft(const PcboardRecord& record);

}  // namespace vek
