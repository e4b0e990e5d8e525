// The sysop's chat with the caller in the bottom six rows of the screen (19 to 24): both
// see what either types, the caller in yellow and the sysop in light cyan; ESC from either
// side ends it.
#pragma once

#include <cstdint>

namespace vek {

void SysopChat();
// From `column` to the end of each row from `first_row` to `last_row`, on both screens.
void ChatClearRows(uint8_t column, uint8_t first_row, uint8_t last_row);
// The chat's next line: past row 24 it starts again at row 19, and the three rows ahead of
// the cursor are always cleared.
void ChatNextLine(bool wrapping);

}  // namespace vek
