// Everything the door shows goes through these: each acts on the caller's terminal and on
// the sysop's local screen, as the door context's flags decide.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

// The caller only, byte by byte, after a carrier test; a lost carrier ends the door.
void SendRemote(std::string_view text);

void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
void ConsoleWriteChar(char c);
void ConsoleClearScreen();
void ConsoleClearToEol();
void ConsoleGotoXY(uint8_t x, uint8_t y);
void ConsoleSetForeground(uint8_t color);
void ConsoleSetBackground(uint8_t color);
void ConsoleSetColor(uint8_t foreground, uint8_t background);

// The local screen only; the colour is always remembered, but shown only with LocalColor.
void SetLocalForeground(uint8_t color);
void SetLocalBackground(uint8_t color);

}  // namespace vek
