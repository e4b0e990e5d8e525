#include "host/utf8_codec.h"

#include <optional>

#include "host/cp437.h"

namespace vek {
namespace {

constexpr char kNoCharacter = '?';

// The length a lead byte announces, 0 for a byte that cannot start a sequence (a
// continuation byte, an overlong lead C0 or C1, or a lead beyond U+10FFFF).
uint8_t SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte's range is narrower after some leads: no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool ValidSecond(uint8_t lead, uint8_t byte) {
  switch (lead) {
    case 0xE0:
      return byte >= 0xA0 && byte <= 0xBF;
    case 0xED:
      return byte >= 0x80 && byte <= 0x9F;
    case 0xF0:
      return byte >= 0x90 && byte <= 0xBF;
    case 0xF4:
      return byte >= 0x80 && byte <= 0x8F;
    default:
      return byte >= 0x80 && byte <= 0xBF;
  }
}

}  // namespace

void Cp437ToUtf8(std::span<const uint8_t> bytes, std::string& out) {
  for (const uint8_t byte : bytes) {
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else {
      AppendCp437AsUtf8(byte, out);
    }
  }
}

void Utf8Decoder::Decode(std::span<const uint8_t> bytes, std::string& out) {
  for (const uint8_t byte : bytes) Take(byte, out);
}

void Utf8Decoder::Reject(std::string& out) {
  out.append(received_, kNoCharacter);
  expected_ = received_ = 0;
}

void Utf8Decoder::Take(uint8_t byte, std::string& out) {
  if (expected_ != 0) {
    const bool fits = received_ == 1 ? ValidSecond(lead_, byte) : (byte & 0xC0) == 0x80;
    if (fits) {
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (++received_ < expected_) return;
      expected_ = received_ = 0;
      // The pictures CP437 draws for control codes would arrive as control keys.
      const std::optional<uint8_t> cp437 = UnicodeToCp437(code_point_);
      out.push_back(cp437.has_value() && *cp437 >= 0x80 ? static_cast<char>(*cp437) : kNoCharacter);
      return;
    }
    Reject(out);  // the byte that broke the sequence starts afresh
  }
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  expected_ = SequenceLength(byte);
  if (expected_ == 0) {
    out.push_back(kNoCharacter);
    return;
  }
  lead_ = byte;
  received_ = 1;
  code_point_ = byte & (0x7F >> expected_);
}

}  // namespace vek
