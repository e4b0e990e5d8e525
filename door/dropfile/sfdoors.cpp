// SFDOORS.DAT, written by Spitfire.
#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening \"SFDOORS.DAT\".";
constexpr std::string_view kOpenError = "Cannot load SFDOORS.DAT";

}  // namespace

void ReadSfdoorsDat(std::string_view file_name) {
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kOpenError);

  SkipLine(file);                                             // 1 user number
  SetCallerName(UpperCaseText(file.ReadLine()));              // 2 caller's name
  SkipLine(file);                                             // 3 not used
  SkipLine(file);                                             // 4 not used
  Door.BaudRate = ReadNumberLine(file);                       // 5 speed
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));  // 6 port
  Door.LocalMode = Door.BaudRate == 0 || Door.ComPort == 0;
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));  // 7 minutes left
  SkipLine(file);                                                 // 8 not used
  SkipLine(file);                                                 // 9 not used
  // 10 ANSI, "TRUE" or "FALSE"
  Door.DisplayMode = UpperCaseText(file.ReadLine()) == "TRUE" ? kDisplayAnsi : kDisplayPlain;
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // 11 security level
  CloseDropFile(file);
}

}  // namespace vek
