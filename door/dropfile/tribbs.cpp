// TRIBBS.SYS, written by TriBBS.
#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening TRIBBS.SYS";
constexpr std::string_view kOpenError = "Cannot open TRIBBS.SYS";

}  // namespace

void ReadTribbsSys(std::string_view file_name) {
  Door.LocalMode = false;
  Door.SecurityLevel = 0;  // line 4 is not taken
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kOpenError);

  SkipLine(file);                                                            // 1 user number
  SetCallerName(UpperCaseText(file.ReadLine()));                             // 2 caller's name
  SkipLine(file);                                                            // 3 password
  SkipLine(file);                                                            // 4 security level
  SkipLine(file);                                                            // 5 expert mode
  Door.DisplayMode = file.ReadLine() == "Y" ? kDisplayAnsi : kDisplayPlain;  // 6 ANSI
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));             // 7 minutes left
  SkipLine(file);                                                            // 8 phone number
  SkipLine(file);                                                            // 9 city
  SkipLine(file);                                                            // 10 birth date
  Door.NodeNumber = static_cast<uint8_t>(ReadNumberLine(file));              // 11 node
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));                 // 12 port
  if (Door.ComPort == 0) Door.LocalMode = true;
  if (ReadNumberLine(file) == 0) Door.LocalMode = true;  // 13 connection speed
  const int32_t port_speed = ReadNumberLine(file);       // 14 port speed
  Door.BaudRate = port_speed;
  Door.LockedBaud = port_speed;
  if (port_speed == 0) Door.LocalMode = true;
  CloseDropFile(file);
}

}  // namespace vek
