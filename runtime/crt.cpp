#include "runtime/crt.h"

#include "machine/host.h"
#include "machine/interrupts.h"
#include "machine/keyboard.h"
#include "machine/per_run.h"
#include "machine/port_io.h"
#include "machine/video.h"

namespace vek {
namespace {

PerRun<CrtState> crt_state;

void FillRow(int row, int from_column, int to_column) {
  for (int column = from_column; column <= to_column; ++column)
    Video.Cells[row][column] = VideoCell{' ', Crt.TextAttr};
}

void ScrollWindowUp() {
  for (int row = Crt.WindMinY; row < Crt.WindMaxY; ++row)
    for (int column = Crt.WindMinX; column <= Crt.WindMaxX; ++column)
      Video.Cells[row][column] = Video.Cells[row + 1][column];
  FillRow(Crt.WindMaxY, Crt.WindMinX, Crt.WindMaxX);
}

void LineFeed() {
  TheHost().LineShown(Video.CursorRow);
  if (Video.CursorRow < Crt.WindMaxY) {
    ++Video.CursorRow;
  } else {
    ScrollWindowUp();
  }
}

// The cursor may have been placed outside the window by someone else (the BIOS, another
// window); writing brings it back inside as the run time did.
void KeepCursorInWindow() {
  if (Video.CursorColumn < Crt.WindMinX || Video.CursorColumn > Crt.WindMaxX)
    Video.CursorColumn = Crt.WindMinX;
  if (Video.CursorRow < Crt.WindMinY) Video.CursorRow = Crt.WindMinY;
  if (Video.CursorRow > Crt.WindMaxY) Video.CursorRow = Crt.WindMaxY;
}

void PutChar(char c) {
  switch (c) {
    case '\a':
      TheHost().Beep();
      return;
    case '\b':
      if (Video.CursorColumn > Crt.WindMinX) --Video.CursorColumn;
      return;
    case '\r':
      Video.CursorColumn = Crt.WindMinX;
      return;
    case '\n':
      LineFeed();
      return;
    default:
      Video.Cells[Video.CursorRow][Video.CursorColumn] =
          VideoCell{static_cast<uint8_t>(c), Crt.TextAttr};
      if (Video.CursorColumn < Crt.WindMaxX) {
        ++Video.CursorColumn;
      } else {
        Video.CursorColumn = Crt.WindMinX;
        LineFeed();
      }
      return;
  }
}

constexpr char kCtrlC = 0x03;
constexpr char kDelete = 0x7F;

// Takes back the last character echoed, also when it ended the row above.
void EraseEchoed() {
  uint8_t x = WhereX();
  uint8_t y = WhereY();
  if (x > 1) {
    --x;
  } else if (y > 1) {
    x = static_cast<uint8_t>(Crt.WindMaxX - Crt.WindMinX + 1);
    --y;
  } else {
    return;  // scrolled out of the window
  }
  GotoXY(x, y);
  CrtWriteChar(' ');
  GotoXY(x, y);
}

}  // namespace

CrtState& Crt = *crt_state;

void CrtInit() {
  Crt = CrtState{};
  Video.Mode = GetVideoMode();
}

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > VideoMemory::kColumns ||
      y2 > VideoMemory::kRows)
    return;
  Crt.WindMinX = static_cast<uint8_t>(x1 - 1);
  Crt.WindMinY = static_cast<uint8_t>(y1 - 1);
  Crt.WindMaxX = static_cast<uint8_t>(x2 - 1);
  Crt.WindMaxY = static_cast<uint8_t>(y2 - 1);
  GotoXY(1, 1);
}

void ClrScr() {
  TheHost().ScreenCleared();
  for (int row = Crt.WindMinY; row <= Crt.WindMaxY; ++row) FillRow(row, Crt.WindMinX, Crt.WindMaxX);
  Video.CursorColumn = Crt.WindMinX;
  Video.CursorRow = Crt.WindMinY;
}

void ClrEol() {
  KeepCursorInWindow();
  FillRow(Video.CursorRow, Video.CursorColumn, Crt.WindMaxX);
}

void GotoXY(uint8_t x, uint8_t y) {
  const int column = Crt.WindMinX + x - 1;
  const int row = Crt.WindMinY + y - 1;
  if (x < 1 || y < 1 || column > Crt.WindMaxX || row > Crt.WindMaxY) return;
  Video.CursorColumn = static_cast<uint8_t>(column);
  Video.CursorRow = static_cast<uint8_t>(row);
}

uint8_t WhereX() {
  return static_cast<uint8_t>(Video.CursorColumn - Crt.WindMinX + 1);
}
uint8_t WhereY() {
  return static_cast<uint8_t>(Video.CursorRow - Crt.WindMinY + 1);
}

void TextColor(uint8_t color) {
  uint8_t attr = static_cast<uint8_t>((Crt.TextAttr & 0x70) | (color & 0x0F));
  if (color > 0x0F) attr |= 0x80;
  Crt.TextAttr = attr;
}

void TextBackground(uint8_t color) {
  Crt.TextAttr = static_cast<uint8_t>((Crt.TextAttr & 0x8F) | ((color & 0x07) << 4));
}

void CrtWrite(std::string_view text) {
  KeepCursorInWindow();
  for (char c : text) PutChar(c);
}

void CrtWriteChar(char c) {
  KeepCursorInWindow();
  PutChar(c);
}

void CrtWriteLine(std::string_view text) {
  CrtWrite(text);
  PutChar('\r');
  PutChar('\n');
}

bool KeyPressed() {
  if (Crt.ScanCodePending) return true;
  if (Keyboard.Empty()) TheHost().Poll();
  return !Keyboard.Empty();
}

char ReadKey() {
  if (Crt.ScanCodePending) {
    Crt.ScanCodePending = false;
    return static_cast<char>(Crt.PendingScanCode);
  }
  while (Keyboard.Empty()) TheHost().Idle();
  const uint16_t key = Keyboard.Pop();
  const auto character = static_cast<uint8_t>(key & 0xFF);
  if (character == 0) {
    Crt.ScanCodePending = true;
    Crt.PendingScanCode = static_cast<uint8_t>(key >> 8);
  }
  return static_cast<char>(character);
}

String255 CrtReadLine() {
  String255 line;
  for (;;) {
    const char key = ReadKey();
    if (key == kCtrlC) CtrlBreak();
    if (key == 0) {
      ReadKey();  // the scan code belongs to the same key
    } else if (key == '\r') {
      break;
    } else if (key == '\b' || key == kDelete) {
      if (line.empty()) continue;
      line.pop_back();
      EraseEchoed();
    } else if (static_cast<uint8_t>(key) >= ' ' && line.size() < String255::kCapacity) {
      line += key;
      CrtWriteChar(key);
    }
  }
  CrtWriteLine();
  return line;
}

void Delay(uint16_t milliseconds) {
  TheHost().Delay(milliseconds);
  // The devices had that time as well: what arrived meanwhile is in the program's hands.
  PassTime();
}

uint8_t GetVideoMode() {
  Registers r;
  r.SetAH(0x0F);
  Intr(0x10, r);
  return r.AL();
}

void SetVideoMode(uint8_t mode) {
  Registers r;
  r.SetAH(0x00);
  r.SetAL(mode);
  Intr(0x10, r);
  Crt = CrtState{};
}

}  // namespace vek
