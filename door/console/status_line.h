// The status row at the bottom of the sysop's screen: the caller's name, the door's title and
// node, and the time left; or, after F1, the help line of the sysop's keys. It lies outside
// the text window, so other output never scrolls it, and it is never sent to the caller.
#pragma once

namespace vek {

// Redraws the name and title when due and writes the time left; ends the door when the
// caller's time is used up.
void UpdateStatusLine();
// F1: the help line in place of the name and title; the second F1 has the next update put
// them back.
void ToggleStatusLine();

}  // namespace vek
