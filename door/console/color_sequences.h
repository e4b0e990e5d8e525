// The ANSI sequences that take the caller's terminal from the colours it shows to new ones
// with the fewest bytes. Foreground colours are 0..31 (+8 bright, +16 blink), backgrounds 0..7.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

// ESC [ ... m for ConsoleSetForeground: new foreground c over the current colours.
std::string ForegroundSequence(uint8_t color, uint8_t current_foreground,
                               uint8_t current_background);
// ESC [ ... m for ConsoleSetBackground.
std::string BackgroundSequence(uint8_t background, uint8_t current_foreground);
// ESC [ ... m for ConsoleSetColor when both colours change.
std::string ColorSequence(uint8_t foreground, uint8_t background, uint8_t current_foreground);

}  // namespace vek
