// Interrupt 10h (video) and 11h (equipment list) for the text screen, answered as the
// machine's video adapter answers them.
#include "machine/host.h"
#include "machine/interrupts.h"
#include "machine/video.h"
#include "machine/video_adapter.h"

namespace vek {
namespace {

// Bits 5-4 of the equipment word, the initial video mode.
constexpr uint16_t kEquipmentColor80 = 0x0020;  // 80 x 25 colour
constexpr uint16_t kEquipmentMono80 = 0x0030;   // 80 x 25 monochrome

bool HasEgaBios() {
  return Adapter.Kind != VideoAdapterKind::Monochrome && Adapter.Kind != VideoAdapterKind::Cga;
}

bool MonochromeDisplay() {
  return Adapter.Kind == VideoAdapterKind::Monochrome ||
         Adapter.Kind == VideoAdapterKind::EgaMonochrome;
}

void SetMode(Registers& r) {
  Video.Mode = static_cast<uint8_t>(r.AL() & 0x7F);
  Video.Clear();
  Video.CursorStart = 6;
  Video.CursorEnd = 7;
}

void SetCursorShape(Registers& r) {
  Video.CursorStart = r.CH();
  Video.CursorEnd = r.CL();
}

void SetCursorPosition(Registers& r) {
  if (r.DL() < VideoMemory::kColumns) Video.CursorColumn = r.DL();
  if (r.DH() < VideoMemory::kRows) Video.CursorRow = r.DH();
}

void GetCursor(Registers& r) {
  r.SetDH(Video.CursorRow);
  r.SetDL(Video.CursorColumn);
  r.SetCH(Video.CursorStart);
  r.SetCL(Video.CursorEnd);
}

// Writes the character in AL with the attribute in BL, CX times, from the cursor on; the
// cursor stays where it is, so even the last cell of the screen is written without a scroll.
void WriteCharacterAndAttribute(Registers& r) {
  int cell = Video.CursorRow * VideoMemory::kColumns + Video.CursorColumn;
  for (uint16_t n = 0; n < r.CX && cell < VideoMemory::kRows * VideoMemory::kColumns; ++n, ++cell)
    Video.Cells[cell / VideoMemory::kColumns][cell % VideoMemory::kColumns] =
        VideoCell{r.AL(), r.BL()};
}

// An adapter without an EGA BIOS leaves the registers as they were.
void EgaInformation(Registers& r) {
  if (r.BL() != 0x10 || !HasEgaBios()) return;
  r.SetBH(MonochromeDisplay() ? 1 : 0);
  r.SetBL(3);                                    // 256 KB
  r.CX = MonochromeDisplay() ? 0x000B : 0x0009;  // switch settings of the display
}

void FontInformation(Registers& r) {
  if (r.AL() != 0x30 || !HasEgaBios()) return;
  r.CX = Adapter.Kind == VideoAdapterKind::Vga ? 16 : 14;
  r.SetDL(VideoMemory::kRows - 1);
}

void ScrollScreenUp(uint8_t attribute) {
  for (int row = 0; row + 1 < VideoMemory::kRows; ++row)
    for (int column = 0; column < VideoMemory::kColumns; ++column)
      Video.Cells[row][column] = Video.Cells[row + 1][column];
  for (VideoCell& cell : Video.Cells[VideoMemory::kRows - 1]) cell = VideoCell{' ', attribute};
}

void TeletypeLineFeed() {
  TheHost().LineShown(Video.CursorRow);
  if (Video.CursorRow + 1 < VideoMemory::kRows) {
    ++Video.CursorRow;
  } else {
    // The new bottom row takes the attribute of the cell the cursor is on.
    ScrollScreenUp(Video.Cells[Video.CursorRow][Video.CursorColumn].Attr);
  }
}

// Writes one character at the cursor as a terminal would, over the whole screen and keeping
// the attribute already in the cell: BEL beeps, BS, CR and LF move the cursor, the last
// column wraps and the bottom row scrolls the screen.
void TeletypeOutput(Registers& r) {
  switch (r.AL()) {
    case '\a':
      TheHost().Beep();
      return;
    case '\b':
      if (Video.CursorColumn > 0) --Video.CursorColumn;
      return;
    case '\r':
      Video.CursorColumn = 0;
      return;
    case '\n':
      TeletypeLineFeed();
      return;
    default:
      Video.Cells[Video.CursorRow][Video.CursorColumn].Char = r.AL();
      if (Video.CursorColumn + 1 < VideoMemory::kColumns) {
        ++Video.CursorColumn;
      } else {
        Video.CursorColumn = 0;
        TeletypeLineFeed();
      }
      return;
  }
}

void GetMode(Registers& r) {
  r.SetAL(Video.Mode);
  r.SetAH(VideoMemory::kColumns);
  r.SetBH(0);
}

}  // namespace

void WriteScreenLine(std::string_view text) {
  Registers r;
  for (const char c : text) {
    r.SetAH(0x0E);
    r.SetAL(static_cast<uint8_t>(c));
    Intr(0x10, r);
  }
  for (const char c : {'\r', '\n'}) {
    r.SetAH(0x0E);
    r.SetAL(static_cast<uint8_t>(c));
    Intr(0x10, r);
  }
}

void VideoBiosService(uint8_t number, Registers& r) {
  if (number == 0x11) {
    r.AX = MonochromeDisplay() ? kEquipmentMono80 : kEquipmentColor80;
    return;
  }
  switch (r.AH()) {
    case 0x00:
      SetMode(r);
      break;
    case 0x01:
      SetCursorShape(r);
      break;
    case 0x02:
      SetCursorPosition(r);
      break;
    case 0x03:
      GetCursor(r);
      break;
    case 0x09:
      WriteCharacterAndAttribute(r);
      break;
    case 0x0E:
      TeletypeOutput(r);
      break;
    case 0x0F:
      GetMode(r);
      break;
    case 0x11:
      FontInformation(r);
      break;
    case 0x12:
      EgaInformation(r);
      break;
    default:
      break;
  }
}

}  // namespace vek
