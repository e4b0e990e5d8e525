#include "door/console/status_line.h"

#include <string>
#include <string_view>

#include "door/base/door_context.h"
#include "door/console/cursor.h"
#include "door/console/output.h"
#include "door/console/time_limit.h"
#include "machine/call_record.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {
namespace {

PerRun<StatusLineState> status_line;

constexpr uint8_t kTimeColumn = 74;
constexpr uint8_t kLastColumn = 80;
constexpr uint8_t kScreenCentre = 40;
constexpr std::string_view kHelpLine =
    " F1=Help Toggel \xB3 F2=Chat \xB3 F7=+5Min \xB3 F8=-5Min \xB3 F10=Eject \xB3";

// What drawing on the status row changes, to be put back afterwards.
struct MainTextState {
  uint8_t Column = 1, Row = 1;
  uint8_t Foreground = 7, Background = 0;
};

// Hides the cursor, opens the window over the whole screen and takes the status colours.
MainTextState EnterStatusRow() {
  const MainTextState saved{WhereX(), WhereY(), Door.LocalForeground, Door.LocalBackground};
  CursorOff();
  Window(1, 1, kLastColumn, Door.ScreenRows);
  SetLocalForeground(Door.StatusForeground);
  SetLocalBackground(Door.StatusBackground);
  return saved;
}

void LeaveStatusRow(const MainTextState& saved) {
  SetLocalForeground(saved.Foreground);
  SetLocalBackground(saved.Background);
  Window(1, 1, kLastColumn, static_cast<uint8_t>(Door.ScreenRows - 1));
  GotoXY(saved.Column, saved.Row);
  if (!Door.LocalScreenOff) CursorOn();
}

// Writes at the cursor on the status row. The run time would scroll the whole screen after a
// character in the last cell, so that one is put by the BIOS, which leaves the cursor alone;
// what lies beyond the row is dropped.
void WriteOnStatusRow(std::string_view text) {
  const size_t room = kLastColumn - WhereX();
  CrtWrite(text.substr(0, room));
  if (text.size() <= room) return;
  Registers r;
  r.SetAH(0x09);
  r.SetAL(static_cast<uint8_t>(text[room]));
  r.SetBL(Crt.TextAttr);
  r.CX = 1;
  Intr(0x10, r);
}

void StartStatusRow(uint8_t column) {
  GotoXY(column, Door.ScreenRows);
  ClrEol();
}

void DrawNameAndTitle() {
  StartStatusRow(1);
  WriteOnStatusRow(Door.UserFirstName.str() + " " + Door.UserLastName.str());
  const std::string title =
      std::string(ProgramTitle) + " - Node " + std::to_string(Door.NodeNumber);
  GotoXY(static_cast<uint8_t>(kScreenCentre - title.size() / 2), Door.ScreenRows);
  WriteOnStatusRow(title);
}

// The minutes and seconds still to go, with the seconds counted 60 down to 1: at a whole
// elapsed minute they read 60.
std::string TimeLeftText(const ElapsedSpan& elapsed) {
  const auto minutes = static_cast<int16_t>(Door.TimeAllowed - 1 + Door.TimeAdjust -
                                            (elapsed.Hours * 60 + elapsed.Minutes));
  const int seconds = 60 - elapsed.Seconds;
  return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

}  // namespace

StatusLineState& StatusLine = *status_line;

void UpdateStatusLine() {
  const MainTextState saved = EnterStatusRow();
  if (StatusLine.StatusRedrawPending) {
    DrawNameAndTitle();
    StatusLine.StatusRedrawPending = false;
  }
  const ElapsedSpan elapsed = ElapsedSinceStart();
  if (MinutesLeft() < 1) {
    // Time is up, and nothing of the main text is put back: the line end and the exit text
    // follow where the status row left the cursor, in its window and colours.
    CursorOn();
    ConsoleWriteLine();
    CallEnds("time up");
    Halt(0);
  }
  StartStatusRow(kTimeColumn);
  GotoXY(kTimeColumn, Door.ScreenRows);
  WriteOnStatusRow(TimeLeftText(elapsed));
  LeaveStatusRow(saved);
}

void ToggleStatusLine() {
  const MainTextState saved = EnterStatusRow();
  StartStatusRow(1);
  WriteOnStatusRow(kHelpLine);
  LeaveStatusRow(saved);
  if (!StatusLine.HelpLineShown) {
    StatusLine.HelpLineShown = true;
  } else {
    StatusLine.HelpLineShown = false;
    StatusLine.StatusRedrawPending = true;
  }
}

}  // namespace vek
