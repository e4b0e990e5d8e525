// Colour-coded text on the screens: a grave accent and a code character switch the foreground
// colour for the rest of the line (the files' forms are in common/coded_text.h).
#pragma once

#include <string_view>

namespace vek {

void ShowCoded(std::string_view text);
void WaitForKey();

}  // namespace vek
