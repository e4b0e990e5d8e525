#include "common/coded_text.h"

#include "common/color_codes.h"
#include "runtime/text_file.h"

namespace vek {

void WriteCodedAnsiLine(TextFile& file, std::string_view text) {
  const std::string_view rest = WalkColorCodes(
      text, [&file](std::string_view piece) { file.Write(piece); },
      [&file](const ColorCode& code) { file.Write(code.AnsiSequence); });
  file.WriteLine(rest);
}

std::string StripCodes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kColorCodeMark) {
      ++i;  // the character after the mark goes with it, whatever it is
    } else {
      plain.push_back(text[i]);
    }
  }
  return plain;
}

std::string CodedFromAnsi(std::string_view ansi) {
  std::string coded;
  coded.reserve(ansi.size());
  for (size_t i = 0; i < ansi.size();) {
    const ColorCode* found = nullptr;
    if (ansi[i] == '\x1b') {
      for (const ColorCode& code : ColorCodes) {
        if (ansi.substr(i).starts_with(code.AnsiSequence)) found = &code;
      }
    }
    if (found == nullptr) {
      coded.push_back(ansi[i++]);
      continue;
    }
    coded.push_back(kColorCodeMark);
    coded.push_back(found->Code);
    i += found->AnsiSequence.size();
  }
  return coded;
}

}  // namespace vek
