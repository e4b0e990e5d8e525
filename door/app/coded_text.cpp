#include "door/app/coded_text.h"

#include "common/color_codes.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "runtime/text_file.h"

namespace vek {

void ShowCoded(std::string_view text) {
  const std::string_view rest = WalkColorCodes(
      text, [](std::string_view piece) { ConsoleWrite(piece); },
      [](const ColorCode& code) { ConsoleSetForeground(code.Color); });
  ConsoleWriteLine(rest);
}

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

void WaitForKey() {
  while (ConsoleReadKey() == '&') {
  }
}

}  // namespace vek
