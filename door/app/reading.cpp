#include "door/app/reading.h"

#include <string_view>

#include "door/app/advertisement.h"
#include "door/app/coded_text.h"
#include "door/app/settings.h"
#include "door/base/door_context.h"
#include "door/console/output.h"
#include "door/console/text_display.h"
#include "runtime/short_string.h"

namespace vek {
namespace {

constexpr std::string_view kInstructionsFileName = "VEKBBS.HLP";

// The three screens differ in colour, blank lines and the closing text.
struct ReadingScreen {
  uint8_t Color;
  bool LineBeforeFile;
  std::string_view ClosingText;
  bool LineBeforeWait;
};

constexpr ReadingScreen kAllAdvertisements = {15, false, "        `%Press any Key to Continue",
                                              false};
constexpr ReadingScreen kLastAdvertisement = {15, true, "        `$Press Any Key to Continue",
                                              false};
constexpr ReadingScreen kInstructions = {14, true, "                 `%Press Any Key to Continue",
                                         true};

void ShowReadingScreen(const ReadingScreen& screen, std::string_view file) {
  ConsoleSetColor(screen.Color, 0);
  ConsoleClearScreen();
  if (screen.LineBeforeFile) ConsoleWriteLine(" ");
  ShowTextFile(file);
  ConsoleWriteLine(" ");
  ShowCoded(screen.ClosingText);
  if (screen.LineBeforeWait) ConsoleWriteLine(" ");
  WaitForKey();
}

// Only callers with ANSI colour get the ANSI files.
std::string_view ForDisplay(std::string_view ansi, std::string_view ascii) {
  return Door.DisplayMode == kDisplayAnsi ? ansi : ascii;
}

}  // namespace

void ReadAdvertisements() {
  PutBackKilledStore();
  ShowReadingScreen(kAllAdvertisements,
                    ForDisplay(ProgramSettings.AllAdsAnsiPath, ProgramSettings.AllAdsAsciiPath));
}

void ReadLastAdvertisement() {
  PutBackKilledStore();
  ShowReadingScreen(kLastAdvertisement,
                    ForDisplay(ProgramSettings.LastAdAnsiPath, ProgramSettings.LastAdAsciiPath));
}

void ShowInstructions() {
  String255 name = ProgramSettings.ProgramPath;
  name += kInstructionsFileName;
  ShowReadingScreen(kInstructions, name);
}

}  // namespace vek
