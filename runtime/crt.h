// The run time's console on the colour text screen: a text window, the cursor inside it,
// the text attribute, writing with wrap and scroll, the keyboard and Delay. Coordinates
// given to and taken from these operations are 1-based and relative to the window.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/short_string.h"

namespace vek {

struct CrtState {
  // The window, 0-based screen coordinates, inclusive.
  uint8_t WindMinX = 0, WindMinY = 0, WindMaxX = 79, WindMaxY = 24;
  uint8_t TextAttr = 0x07;
  bool ScanCodePending = false;  // ReadKey gave 0; the scan code comes next
  uint8_t PendingScanCode = 0;
};

extern CrtState& Crt;

// Module start-up: window on the whole screen, light grey on black.
void CrtInit();

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ClrScr();
void ClrEol();
// Outside the window the call is ignored.
void GotoXY(uint8_t x, uint8_t y);
uint8_t WhereX();
uint8_t WhereY();

// Foreground 0..15; a value above 15 sets the blink attribute as well.
void TextColor(uint8_t color);
void TextBackground(uint8_t color);

// Writes through the window: BEL beeps, BS moves left inside the line, CR goes to the
// window's left edge, LF to the next line; at the right edge the text wraps, at the bottom
// the window scrolls up.
void CrtWrite(std::string_view text);
void CrtWriteChar(char c);
void CrtWriteLine(std::string_view text = {});

bool KeyPressed();
// Waits for a key; an extended key gives 0 and then its scan code on the next call.
char ReadKey();
// A line typed at the keyboard, as ReadLn of the console gave it: echoed, backspace (or DEL)
// takes back a character, Enter ends it and moves to the next line, at most 255 characters
// are kept; extended keys and other control keys type nothing, and Ctrl-C is Ctrl-Break.
String255 CrtReadLine();

void Delay(uint16_t milliseconds);

// The video mode through the video BIOS.
uint8_t GetVideoMode();
void SetVideoMode(uint8_t mode);

}  // namespace vek
