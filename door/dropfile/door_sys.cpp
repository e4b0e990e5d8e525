// DOOR.SYS, written by Wildcat!, GAP, TAG and many others.
#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening \"DOOR.SYS\".";
constexpr std::string_view kCannotLoad = "Cannot load DOOR.SYS";
constexpr std::string_view kNoPort = "DOOR.SYS line 1 names no COM port";

// "COM2:" gives 2: the "COM" goes, then the character after the digit.
int32_t PortNumber(std::string line) {
  line.erase(0, 3);
  if (line.size() > 1) line.erase(1, 1);
  return TextToNumber(line);
}

DisplayMode DisplayModeOf(std::string_view graphics) {
  if (graphics == "GR") return kDisplayAnsi;
  if (graphics == "RIP") return kDisplayRip;
  return kDisplayPlain;
}

}  // namespace

void ReadDoorSys(std::string_view file_name) {
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kCannotLoad);

  const std::string port_line = file.ReadLine().str();
  Door.ComPort = static_cast<uint8_t>(PortNumber(port_line));  // 1 port, "COM2:"
  Door.LocalMode = Door.ComPort == 0;
  CheckPortNamed(file, port_line, Door.ComPort, kNoPort);
  SkipLine(file);                                                    // 2 connection speed
  SkipLine(file);                                                    // 3 parity
  SkipLine(file);                                                    // 4 node number
  Door.BaudRate = ReadNumberLine(file);                              // 5 port speed
  SkipLine(file);                                                    // 6 screen on
  SkipLine(file);                                                    // 7 printer on
  SkipLine(file);                                                    // 8 page bell
  SkipLine(file);                                                    // 9 caller alarm
  SetCallerName(UpperCaseText(file.ReadLine()));                     // 10 caller's full name
  SkipLine(file);                                                    // 11 calling from
  SkipLine(file);                                                    // 12 home phone
  SkipLine(file);                                                    // 13 work phone
  SkipLine(file);                                                    // 14 password
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // 15 security level
  SkipLine(file);                                                    // 16 times on
  SkipLine(file);                                                    // 17 last call's date
  SkipLine(file);                                                    // 18 seconds left
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));     // 19 minutes left
  Door.DisplayMode = DisplayModeOf(file.ReadLine());                 // 20 graphics, case matters
  CloseDropFile(file);
}

}  // namespace vek
