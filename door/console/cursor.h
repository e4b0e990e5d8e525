// The local cursor: hidden while the status line is drawn, an underline on the cell's two
// bottom scan lines otherwise. The cell's height depends on the video adapter.
#pragma once

#include <cstdint>

namespace vek {

bool IsEgaOrBetter();
uint8_t QueryAdapterType();  // 0 monochrome, 1 CGA, 2 EGA+ monochrome, 3 EGA+ colour
uint16_t CharacterHeight();
void CursorOff();
void CursorOn();

}  // namespace vek
