#include "install/text_window.h"

#include <algorithm>
#include <vector>

#include "machine/per_run.h"
#include "machine/video.h"
#include "runtime/crt.h"

namespace vek {
namespace {

// The frame characters of code page 437.
constexpr uint8_t kTopLeft = 0xDA;
constexpr uint8_t kTopRight = 0xBF;
constexpr uint8_t kBottomLeft = 0xC0;
constexpr uint8_t kBottomRight = 0xD9;
constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kHorizontal = 0xC4;

// The frame grows in this many steps; the whole opening stays well under a quarter second.
constexpr int kOpeningSteps = 6;
constexpr uint16_t kStepMilliseconds = 15;

// A rectangle of the screen, 0-based and inclusive.
struct Area {
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
};

struct SavedWindow {
  Area Covered;
  std::vector<VideoCell> Cells;  // what the window covers, row by row
  // The Crt window, colour and cursor that were current when the window opened.
  uint8_t WindMinX = 0, WindMinY = 0, WindMaxX = 0, WindMaxY = 0;
  uint8_t TextAttr = 0;
  uint8_t CursorColumn = 0, CursorRow = 0;
};

struct WindowKitState {
  std::vector<SavedWindow> Stack;
};

PerRun<WindowKitState> kit;

void Put(int row, int column, uint8_t character, uint8_t attr) {
  Video.Cells[row][column] = VideoCell{character, attr};
}

// A frame and its blank interior; an area one row or column high draws only the frame.
void DrawBox(const Area& box, uint8_t interior_attr, uint8_t frame_attr) {
  for (int row = box.Top; row <= box.Bottom; ++row) {
    for (int column = box.Left; column <= box.Right; ++column) {
      const bool top = row == box.Top, bottom = row == box.Bottom;
      const bool left = column == box.Left, right = column == box.Right;
      uint8_t character = ' ';
      if ((top || bottom) && (left || right)) {
        character = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
      } else if (top || bottom) {
        character = kHorizontal;
      } else if (left || right) {
        character = kVertical;
      }
      Put(row, column, character, character == ' ' ? interior_attr : frame_attr);
    }
  }
}

// The box of a step of the opening: the window's size scaled down about its centre.
Area GrowingBox(const Area& full, int step) {
  const int rows = full.Bottom - full.Top + 1;
  const int columns = full.Right - full.Left + 1;
  const int step_rows = std::max(std::min(rows, 2), rows * step / kOpeningSteps);
  const int step_columns = std::max(std::min(columns, 2), columns * step / kOpeningSteps);
  Area box;
  box.Top = full.Top + (rows - step_rows) / 2;
  box.Left = full.Left + (columns - step_columns) / 2;
  box.Bottom = box.Top + step_rows - 1;
  box.Right = box.Left + step_columns - 1;
  return box;
}

}  // namespace

void WindowKitInit() {
  kit->Stack.clear();
  Window(1, 1, VideoMemory::kColumns, VideoMemory::kRows);
}

void OpenWindow(uint8_t top, uint8_t left, uint8_t rows, uint8_t columns, uint8_t interior_attr,
                uint8_t frame_attr) {
  // A window that would leave the screen is cut at its edge.
  Area full;
  full.Top = std::clamp(top - 1, 0, VideoMemory::kRows - 1);
  full.Left = std::clamp(left - 1, 0, VideoMemory::kColumns - 1);
  full.Bottom = std::clamp(top - 1 + rows - 1, full.Top, VideoMemory::kRows - 1);
  full.Right = std::clamp(left - 1 + columns - 1, full.Left, VideoMemory::kColumns - 1);

  SavedWindow saved;
  saved.Covered = full;
  for (int row = full.Top; row <= full.Bottom; ++row)
    for (int column = full.Left; column <= full.Right; ++column)
      saved.Cells.push_back(Video.Cells[row][column]);
  saved.WindMinX = Crt.WindMinX;
  saved.WindMinY = Crt.WindMinY;
  saved.WindMaxX = Crt.WindMaxX;
  saved.WindMaxY = Crt.WindMaxY;
  saved.TextAttr = Crt.TextAttr;
  saved.CursorColumn = Video.CursorColumn;
  saved.CursorRow = Video.CursorRow;
  kit->Stack.push_back(std::move(saved));

  for (int step = 1; step <= kOpeningSteps; ++step) {
    DrawBox(GrowingBox(full, step), interior_attr, frame_attr);
    if (step < kOpeningSteps) Delay(kStepMilliseconds);
  }

  // Text goes inside the frame; a window too small to have an inside writes on its frame.
  const int inner_top = std::min(full.Top + 1, full.Bottom);
  const int inner_left = std::min(full.Left + 1, full.Right);
  const int inner_bottom = std::max(full.Bottom - 1, inner_top);
  const int inner_right = std::max(full.Right - 1, inner_left);
  Window(static_cast<uint8_t>(inner_left + 1), static_cast<uint8_t>(inner_top + 1),
         static_cast<uint8_t>(inner_right + 1), static_cast<uint8_t>(inner_bottom + 1));
  Crt.TextAttr = interior_attr;
  ClrScr();
}

void CloseWindow() {
  if (kit->Stack.empty()) return;
  const SavedWindow saved = std::move(kit->Stack.back());
  kit->Stack.pop_back();
  const Area& area = saved.Covered;
  size_t cell = 0;
  for (int row = area.Top; row <= area.Bottom; ++row)
    for (int column = area.Left; column <= area.Right; ++column)
      Video.Cells[row][column] = saved.Cells[cell++];
  Crt.WindMinX = saved.WindMinX;
  Crt.WindMinY = saved.WindMinY;
  Crt.WindMaxX = saved.WindMaxX;
  Crt.WindMaxY = saved.WindMaxY;
  Crt.TextAttr = saved.TextAttr;
  Video.CursorColumn = saved.CursorColumn;
  Video.CursorRow = saved.CursorRow;
}

}  // namespace vek
