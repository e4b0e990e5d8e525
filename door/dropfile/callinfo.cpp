// callinfo.bbs, written by Wildcat! 2.x.
#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening file \"Callinfo.bbs\".";
constexpr std::string_view kOpenError = "Error in opening \"Callinfo.bbs\"";

}  // namespace

void ReadCallinfoBbs(std::string_view file_name) {
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kOpenError);

  SetCallerName(file.ReadLine());                                    // 1 caller's name
  SkipLine(file);                                                    // 2 not used
  SkipLine(file);                                                    // 3 not used
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // 4 security level
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));     // 5 minutes left
  // 6 "COLOR" or "MONO"
  Door.DisplayMode = UpperCaseText(file.ReadLine()) == "COLOR" ? kDisplayAnsi : kDisplayPlain;
  SkipLines(file, 21);                                          // 7 to 27, not used
  Door.LocalMode = UpperCaseText(file.ReadLine()) != "REMOTE";  // 28 "REMOTE" or "LOCAL"
  // 29 port, "COM2": the digit stands alone in the fourth column.
  Door.ComPort = static_cast<uint8_t>(CharacterNumber(file.ReadLine(), 4));
  SkipLine(file);                        // 30 not used
  Door.BaudRate = ReadNumberLine(file);  // 31 speed
  CloseDropFile(file);
}

}  // namespace vek
