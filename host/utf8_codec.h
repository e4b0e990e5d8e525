// The caller's terminal speaking UTF-8 (--utf8): the door's CP437 bytes go out as the
// characters they draw, and what the caller types comes back as CP437. Control bytes pass
// as they are both ways, so ANSI sequences and line ends work unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek {

// Each byte above 0x7F as the UTF-8 of its CP437 glyph, appended to out.
void Cp437ToUtf8(std::span<const uint8_t> bytes, std::string& out);

class Utf8Decoder {
 public:
  // Appends the CP437 bytes of the characters completed in bytes; a sequence cut off at the
  // end waits for the rest in the next call. A character with no CP437 form, or one that
  // would arrive as a control byte, becomes "?", and so does each byte of a malformed
  // sequence.
  void Decode(std::span<const uint8_t> bytes, std::string& out);

 private:
  void Take(uint8_t byte, std::string& out);
  void Reject(std::string& out);

  uint8_t expected_ = 0;  // bytes the pending sequence has in all; 0 when none is pending
  uint8_t received_ = 0;  // bytes of it received so far
  char32_t code_point_ = 0;
  uint8_t lead_ = 0;
};

}  // namespace vek
