// Colour-coded text in the advertisement files: the codes turned into ANSI sequences for the
// ANSI files, removed for the ASCII files, and the ANSI files' lines read back as the coded
// text that made them.
#pragma once

#include <string>
#include <string_view>

namespace vek {

class TextFile;

// One line into a file open for writing, every code as its ANSI sequence, ended by CR LF.
void WriteCodedAnsiLine(TextFile& file, std::string_view text);

// The text with every grave accent and the character after it removed.
std::string StripCodes(std::string_view text);

// The coded text whose ANSI form is `ansi`: each code's sequence back as its grave accent and
// code character. The exact inverse of the ANSI form of any text a caller can type, since a
// typed text holds no ESC.
std::string CodedFromAnsi(std::string_view ansi);

}  // namespace vek
