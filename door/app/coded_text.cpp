#include "door/app/coded_text.h"

#include "common/color_codes.h"
#include "door/console/input.h"
#include "door/console/output.h"

namespace vek {

void ShowCoded(std::string_view text) {
  const std::string_view rest = WalkColorCodes(
      text, [](std::string_view piece) { ConsoleWrite(piece); },
      [](const ColorCode& code) { ConsoleSetForeground(code.Color); });
  ConsoleWriteLine(rest);
}

void WaitForKey() {
  while (ConsoleReadKey() == '&') {
  }
}

}  // namespace vek
