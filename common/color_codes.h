// The colour codes of the door's and the install program's texts: a grave accent followed by
// one of fifteen code characters selects a foreground colour for the rest of the line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vek {

inline constexpr char kColorCodeMark = '`';

struct ColorCode {
  char Code;
  uint8_t Color;                  // PC colour number, 1..15
  std::string_view AnsiSequence;  // what an ANSI file gets, ESC included
};

extern const std::array<ColorCode, 15> ColorCodes;

// The entry for a code character, or nullptr when the character is not a code.
const ColorCode* FindColorCode(char code);

}  // namespace vek

namespace vek {

// Walks a coded text: on_text(piece) gets the text before each colour code and on_code(entry)
// the code; the text after the last code is returned. A grave accent that starts no code
// (followed by another character, or ending the text) is kept as an ordinary character.
template <class OnText, class OnCode>
std::string_view WalkColorCodes(std::string_view text, OnText on_text, OnCode on_code) {
  size_t piece_start = 0;
  size_t search_from = 0;
  for (size_t mark; (mark = text.find(kColorCodeMark, search_from)) != std::string_view::npos;) {
    const ColorCode* code = mark + 1 < text.size() ? FindColorCode(text[mark + 1]) : nullptr;
    if (code == nullptr) {
      search_from = mark + 1;
      continue;
    }
    on_text(text.substr(piece_start, mark - piece_start));
    on_code(*code);
    piece_start = search_from = mark + 2;
  }
  return text.substr(piece_start);
}

}  // namespace vek
