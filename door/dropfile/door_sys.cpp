// DOOR.SYS, written by Wildcat!, GAP, TAG and many others.
#include <string>

#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening \"DOOR.SYS\".";
constexpr std::string_view kFileName = "DOOR.SYS";
constexpr std::string_view kCannotLoad = "Cannot load DOOR.SYS";

// "COM2:" gives 2: the "COM" goes, then the character after the digit.
int32_t PortNumber(std::string line) {
  line.erase(0, 3);
  if (line.size() > 1) line.erase(1, 1);
  return TextToNumber(line);
}

uint8_t DisplayModeOf(std::string_view graphics) {
  if (graphics == "GR") return kDisplayAnsi;
  if (graphics == "RIP") return kDisplayRip;
  return kDisplayPlain;
}

}  // namespace

void ReadDoorSys() {
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kCannotLoad);

  Door.ComPort = static_cast<uint8_t>(PortNumber(file.ReadLine().str()));
  Door.LocalMode = Door.ComPort == 0;
  SkipLines(file, 3);
  Door.BaudRate = ReadNumberLine(file);  // line 5, the port speed
  SkipLines(file, 4);
  const FullName name = SplitFullName(UpperCaseText(file.ReadLine()));  // line 10
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
  SkipLines(file, 4);
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // line 15
  SkipLines(file, 3);
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));  // line 19, minutes left
  Door.DisplayMode = DisplayModeOf(file.ReadLine());              // line 20, case matters
  file.Close();
}

}  // namespace vek
