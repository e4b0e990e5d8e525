#include "install/local_console.h"

#include "common/color_codes.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {
namespace {

constexpr char kCtrlC = 0x03;
constexpr char kBackspace = '\b';
constexpr char kDelete = 0x7F;
constexpr char kEnter = '\r';

bool IsTyped(char key) {
  return static_cast<uint8_t>(key) >= 0x20 && key != kDelete;
}

int WindowWidth() {
  return Crt.WindMaxX - Crt.WindMinX + 1;
}

// Takes back the last character echoed, also when it ended the row above.
void EraseEchoed() {
  uint8_t x = WhereX();
  uint8_t y = WhereY();
  if (x > 1) {
    --x;
  } else if (y > 1) {
    x = static_cast<uint8_t>(WindowWidth());
    --y;
  } else {
    return;  // scrolled out of the window
  }
  GotoXY(x, y);
  CrtWriteChar(' ');
  GotoXY(x, y);
}

}  // namespace

void ShowCodedLocal(std::string_view text) {
  const std::string_view rest = WalkColorCodes(
      text, [](std::string_view piece) { CrtWrite(piece); },
      [](const ColorCode& code) { TextColor(code.Color); });
  CrtWriteLine(rest);
}

char ReadLocalKey() {
  const char key = ReadKey();
  if (key == kCtrlC) Halt(kInstallStoppedExitCode);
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
  String255 line;
  for (char key; (key = ReadLocalKey()) != kEnter;) {
    if (key == kBackspace || key == kDelete) {
      if (line.empty()) continue;
      line.pop_back();
      EraseEchoed();
    } else if (IsTyped(key) && line.size() < String255::kCapacity) {
      line += key;
      CrtWriteChar(key);
    }
  }
  CrtWriteLine();
  return line;
}

}  // namespace vek
