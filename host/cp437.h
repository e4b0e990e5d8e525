// Code page 437, the PC's character set, as Unicode: the glyph the sysop's terminal shows for
// each byte, and the byte a typed character stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vek {

// The glyph of a byte: 0x00 is a blank, 0x01..0x1F and 0x7F are the PC's pictures.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is code_point; printable ASCII is itself. Nothing when no glyph of the
// code page matches (control characters included).
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// Appends the glyph of byte to text as UTF-8.
void AppendCp437AsUtf8(uint8_t byte, std::string& text);

// Appends a glyph of the Basic Multilingual Plane, as every glyph of the code page is, to
// text as UTF-8.
void AppendGlyphAsUtf8(char32_t glyph, std::string& text);

}  // namespace vek
