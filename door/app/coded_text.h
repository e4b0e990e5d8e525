// Colour-coded text: a grave accent and a code character switch the foreground colour for
// the rest of the line, on the screens and, as ANSI sequences, in the ANSI files.
#pragma once

#include <string>
#include <string_view>

namespace vek {

class TextFile;

void ShowCoded(std::string_view text);
void WriteCodedAnsiLine(TextFile& file, std::string_view text);
std::string StripCodes(std::string_view text);
void WaitForKey();

}  // namespace vek
