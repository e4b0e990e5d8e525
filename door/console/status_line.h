// The status row at the bottom of the sysop's screen: the caller's name, the door's title and
// node, and the time left; or, after F1, the help line of the sysop's keys. It lies outside
// the text window, so other output never scrolls it, and it is never sent to the caller.
#pragma once

namespace vek {

// The status row's state, for the whole run.
struct StatusLineState {
  bool StatusRedrawPending = true;  // the name and title are drawn at the next update
  bool HelpLineShown = false;       // F1's help line is what the row shows
};

extern StatusLineState& StatusLine;

// Redraws the name and title when due and writes the time left; ends the door when the
// caller's time is used up.
void UpdateStatusLine();
// F1: the help line in place of the name and title; the second F1 has the next update put
// them back.
void ToggleStatusLine();

}  // namespace vek
