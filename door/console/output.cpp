#include "door/console/output.h"

#include <string>

#include "door/base/door_context.h"
#include "door/comm/port.h"
#include "door/console/carrier.h"
#include "door/console/color_sequences.h"
#include "door/console/local_ansi.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kLocalScreenOffNotice = "Local screen mode turned off.";

// With the local screen off, text only moves the cursor along its row; a move past the
// window's edge leaves it where it is.
void MoveLocalCursorRight(size_t columns) {
  const size_t column = WhereX() + columns;
  if (column <= 255) GotoXY(static_cast<uint8_t>(column), WhereY());
}

void ShowLocalScreenOffNotice() {
  const std::string_view title = ProgramTitle;
  GotoXY(static_cast<uint8_t>((80 - title.size()) / 2), 10);
  CrtWrite(title);
  GotoXY(26, 12);
  CrtWrite(kLocalScreenOffNotice);
  GotoXY(1, 1);
}

}  // namespace

void SendRemote(std::string_view text) {
  if (!CommCarrier()) CarrierLost();
  for (char c : text) CommSendChar(c);
}

void ConsoleWrite(std::string_view text) {
  if (!Door.LocalMode) SendRemote(text);
  if (Door.LocalScreenOff) {
    MoveLocalCursorRight(text.size());
  } else if (Door.LocalAnsiActive) {
    LocalAnsiWrite(text);
  } else {
    CrtWrite(text);
  }
}

void ConsoleWriteLine(std::string_view text) {
  if (!Door.LocalMode) SendRemote(std::string(text) + "\r\n");
  if (Door.LocalScreenOff) {
    MoveLocalCursorRight(text.size());
    CrtWriteLine();
  } else if (Door.LocalAnsiActive) {
    LocalAnsiWrite(text);
    LocalAnsiWrite("\r\n");
  } else {
    CrtWriteLine(text);
  }
}

void ConsoleWriteChar(char c) {
  if (!Door.LocalMode) CommSendChar(c);  // no carrier test: the next wait notices
  if (Door.LocalScreenOff) {
    MoveLocalCursorRight(1);
  } else if (Door.LocalAnsiActive) {
    LocalAnsiWriteChar(c);
  } else {
    CrtWriteChar(c);
  }
}

void ConsoleClearScreen() {
  if (!Door.LocalMode) SendRemote("\x1b[2J");
  if (Door.LocalScreenOff) {
    SetLocalForeground(Door.StatusForeground);
    SetLocalBackground(Door.StatusBackground);
  }
  ClrScr();
  if (Door.LocalScreenOff) ShowLocalScreenOffNotice();
}

void ConsoleClearToEol() {
  if (!Door.LocalMode) SendRemote("\x1b[K");
  ClrEol();
}

void ConsoleGotoXY(uint8_t x, uint8_t y) {
  GotoXY(x, y);
  if (!Door.LocalMode) SendRemote("\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "f");
}

void SetLocalForeground(uint8_t color) {
  if (Door.LocalColor) TextColor(color);
  Door.LocalForeground = color;
}

void SetLocalBackground(uint8_t color) {
  if (Door.LocalColor) TextBackground(color);
  Door.LocalBackground = color;
}

void ConsoleSetForeground(uint8_t color) {
  if (color > 31 || color == Door.CurrentForeground) return;
  if (!Door.LocalScreenOff) SetLocalForeground(color);
  if (!Door.LocalMode)
    SendRemote(ForegroundSequence(color, Door.CurrentForeground, Door.CurrentBackground));
  Door.CurrentForeground = color;
}

void ConsoleSetBackground(uint8_t color) {
  if (color > 7 || color == Door.CurrentBackground) return;
  if (!Door.LocalScreenOff) SetLocalBackground(color);
  Door.CurrentBackground = color;
  if (!Door.LocalMode) SendRemote(BackgroundSequence(color, Door.CurrentForeground));
}

void ConsoleSetColor(uint8_t foreground, uint8_t background) {
  if (foreground > 31 || background > 7) return;
  const bool foreground_changes = foreground != Door.CurrentForeground;
  const bool background_changes = background != Door.CurrentBackground;
  if (!foreground_changes || !background_changes) {
    if (background_changes) ConsoleSetBackground(background);
    if (foreground_changes) ConsoleSetForeground(foreground);
    return;
  }
  if (!Door.LocalScreenOff) {
    SetLocalForeground(foreground);
    SetLocalBackground(background);
  }
  if (!Door.LocalMode) SendRemote(ColorSequence(foreground, background, Door.CurrentForeground));
  Door.CurrentForeground = foreground;
  Door.CurrentBackground = background;
}

}  // namespace vek
