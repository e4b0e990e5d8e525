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
// code character. False when `ansi` is the ANSI form of no coded text: it holds a grave accent
// and a code character themselves, which WriteCodedAnsiLine would have turned into a
// sequence. Since a typed text holds no ESC, this is the exact inverse for any typed text.
bool CodedFromAnsi(std::string_view ansi, std::string& coded);

}  // namespace vek
