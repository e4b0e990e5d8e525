// A cell of a libvterm screen in the PC's colour numbers, as a BBS caller's terminal shows
// it: bold is the bright foreground, reverse swaps foreground and background. Shared by the
// tests' caller terminal and the programs that draw a caller's screen from stored ANSI text;
// whoever includes it links libvterm.
#pragma once

#include <vterm.h>

#include <cstdint>

namespace vek {

struct VtermPcColors {
  uint8_t Foreground = 7;  // 0..15
  uint8_t Background = 0;  // 0..7
};

// ANSI colour numbers in the PC's order: red is 1 on the line, 4 in an attribute.
inline constexpr uint8_t kAnsiToPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

inline VtermPcColors VtermCellColors(const VTermScreenCell& cell) {
  const bool bold = cell.attrs.bold != 0;
  VtermPcColors colors;
  const VTermColor& fg = cell.fg;
  if (VTERM_COLOR_IS_DEFAULT_FG(&fg) || !VTERM_COLOR_IS_INDEXED(&fg)) {
    colors.Foreground = bold ? 15 : 7;
  } else if (fg.indexed.idx >= 16) {
    colors.Foreground = 7;  // the 256-colour cube has no PC colour
  } else {
    const uint8_t index = fg.indexed.idx;
    colors.Foreground =
        static_cast<uint8_t>(kAnsiToPcColor[index & 7] | (index & 8) | (bold ? 8 : 0));
  }
  const VTermColor& bg = cell.bg;
  if (!VTERM_COLOR_IS_DEFAULT_BG(&bg) && VTERM_COLOR_IS_INDEXED(&bg) && bg.indexed.idx < 16)
    colors.Background = kAnsiToPcColor[bg.indexed.idx & 7];
  if (cell.attrs.reverse != 0) {
    const uint8_t foreground = colors.Foreground;
    colors.Foreground = colors.Background;
    colors.Background = static_cast<uint8_t>(foreground & 7);
  }
  return colors;
}

}  // namespace vek
