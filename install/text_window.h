// Framed pop-up windows on the text screen, over the Crt console: each window saves the
// screen under it, draws a single-line frame that grows from its centre, and makes its
// interior the Crt window; closing it puts the screen and the window below back.
#pragma once

#include <cstdint>

namespace vek {

// Called once before any window: the whole screen is the bottom window.
void WindowKitInit();

// Top row, left column and size counted from 1, frame included. The interior (rows top+1 to
// top+rows-2, columns left+1 to left+columns-2) becomes the current window, cleared in the
// interior colour, cursor at its top-left corner.
void OpenWindow(uint8_t top, uint8_t left, uint8_t rows, uint8_t columns, uint8_t interior_attr,
                uint8_t frame_attr);
// Puts back what the newest window covered and makes the window below it current again,
// with its colour and cursor. Without an open window it does nothing.
void CloseWindow();

constexpr uint8_t WindowColor(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(foreground + 16 * background);
}

}  // namespace vek
