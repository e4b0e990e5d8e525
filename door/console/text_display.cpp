#include "door/console/text_display.h"

#include <iterator>
#include <string>

#include "door/base/door_context.h"
#include "door/comm/port.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "runtime/crt.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

constexpr char kLineFeed = 10;
constexpr char kCtrlC = 3;
constexpr char kCtrlK = 11;
constexpr char kCtrlS = 19;
constexpr int kPromptLine = 24;   // the prompt comes after 23 line feeds
constexpr int kPromptWidth = 31;  // what the backspaces take back: all but the leading spaces

struct DisplayExtension {
  std::string_view Extension;
  bool NonStop;  // a file found under this extension shows without page prompts
};

// By DisplayMode 0..5.
constexpr DisplayExtension kDisplayExtensions[] = {
    {"", false}, {"", false}, {".ASC", true}, {".ANS", true}, {".MUS", false}, {".ANS", true},
};

struct Display {
  String255 File = "ERROR";
  bool NonStop = false;
  bool StopRequested = false;
  int LineCount = 1;
  char LastCharacter = 0;
  char LastKey = ' ';
};

// A name without a full stop is looked for with the extension of the caller's display mode
// first, then with those of the lower modes.
void ChooseFile(std::string_view name, Display& display) {
  if (name.find('.') != std::string_view::npos) {
    display.File = name;
    return;
  }
  for (int mode = Door.DisplayMode; mode >= 0; --mode) {
    const DisplayExtension extension = mode < static_cast<int>(std::size(kDisplayExtensions))
                                           ? kDisplayExtensions[mode]
                                           : DisplayExtension{"", false};
    String255 candidate = name;
    candidate += extension.Extension;
    if (TextFileExists(candidate)) {
      display.File = candidate;
      display.NonStop = extension.NonStop;
      return;
    }
  }
}

void ShowPromptPiece(uint8_t color, std::string_view text) {
  ConsoleSetColor(color, 0);
  ConsoleWrite(text);
}

void PagePrompt(Display& display) {
  constexpr uint8_t kCyan = 3;
  constexpr uint8_t kYellow = 14;
  constexpr uint8_t kWhite = 15;
  display.LineCount = 1;
  ShowPromptPiece(kCyan, "       [");
  ShowPromptPiece(kYellow, "C");
  ShowPromptPiece(kCyan, "]ontinue,[");
  ShowPromptPiece(kYellow, "S");
  ShowPromptPiece(kCyan, "]top,[");
  ShowPromptPiece(kYellow, "N");
  ShowPromptPiece(kCyan, "]on-stop ? ");
  ConsoleSetColor(kWhite, 0);
  const char key = ConsoleReadKey();
  for (int i = 0; i < kPromptWidth; ++i) ConsoleWrite("\b");
  // The caller's screen keeps the prompt until the file's text overwrites it.
  ClrEol();
  if (key == 'S' || key == 's') display.StopRequested = true;
  if (key == 'N' || key == 'n') display.NonStop = true;
}

}  // namespace

bool TextFileExists(std::string_view name) {
  TextFile file;
  file.Assign(name);
  if (file.TryReset() != 0) return false;
  file.Close();
  return true;
}

void ShowTextFile(std::string_view name) {
  const bool ansi_before = Door.LocalAnsiActive;
  Door.LocalAnsiActive = true;
  Display display;
  ChooseFile(name, display);

  TextFile file;
  file.Assign(display.File);
  if (file.TryReset() != 0) {
    ConsoleWriteLine("File " + std::string(name) + " missing - please inform sysop");
    Door.LocalAnsiActive = ansi_before;
    return;
  }
  while (!file.Eof() && !display.StopRequested) {
    if (display.LastCharacter == kLineFeed) ++display.LineCount;
    if (display.LineCount == kPromptLine && !display.NonStop) PagePrompt(display);
    display.LastCharacter = file.ReadChar();
    if (ConsoleKeyWaiting()) display.LastKey = ConsoleReadKey();
    if (display.LastKey == kCtrlS) display.LastKey = ConsoleReadKey();
    if (display.LastKey == kCtrlK || display.LastKey == kCtrlC) {
      file.Close();
      if (!Door.LocalMode) CommPurgeOutput();
      ConsoleWriteLine();
      Door.LocalAnsiActive = ansi_before;
      return;
    }
    if (!display.StopRequested) ConsoleWriteChar(display.LastCharacter);
  }
  file.Close();
  Door.LocalAnsiActive = ansi_before;
  ConsoleSetForeground(Door.DefaultForeground);
}

}  // namespace vek
