#include "install/local_console.h"

#include "common/color_codes.h"
#include "runtime/crt.h"

namespace vek {

void ShowCodedLocal(std::string_view text) {
  const std::string_view rest = WalkColorCodes(
      text, [](std::string_view piece) { CrtWrite(piece); },
      [](const ColorCode& code) { TextColor(code.Color); });
  CrtWriteLine(rest);
}

char ReadLocalKey() {
  const char key = ReadKey();
  if (key == 0) ReadKey();  // the scan code belongs to the same key
  return key;
}

void WaitKeyLocal() {
  while (ReadLocalKey() == '&') {
  }
}

bool ReadYesNoLocal() {
  const char key = ReadLocalKey();
  return key == 'Y' || key == 'y';
}

String255 ReadLocalLine() {
  return CrtReadLine();
}

}  // namespace vek
