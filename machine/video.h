// The colour text screen: 80 x 25 cells of a character and an attribute, the cursor and its
// shape, and the video mode. The run time writes here; the host shows it to the sysop.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

struct VideoCell {
  uint8_t Char = ' ';
  uint8_t Attr = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  bool operator==(const VideoCell&) const = default;
};

struct VideoMemory {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint8_t kColorTextMode = 3;

  VideoCell Cells[kRows][kColumns];
  uint8_t CursorColumn = 0;  // 0-based, as the BIOS keeps it
  uint8_t CursorRow = 0;
  uint8_t CursorStart = 6;  // scan lines of the cursor; bit 5 of the start hides it
  uint8_t CursorEnd = 7;
  uint8_t Mode = kColorTextMode;

  bool CursorHidden() const { return (CursorStart & 0x20) != 0; }
  void Clear();
};

extern VideoMemory& Video;

// A line written through the video BIOS's teletype output (interrupt 10h, AH = 0Eh) at the
// cursor, then CR LF: how the machine and the host tell the sysop something.
void WriteScreenLine(std::string_view text);

}  // namespace vek
