// info.bbs, written by Phoenix.
#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening file \"info.bbs\"";
constexpr std::string_view kOpenError = "Error in opening \"info.bbs\"";
constexpr size_t kNameWidth = 25;

// The name is a fixed-width field, padded with blanks or zero bytes.
std::string NameField(std::string_view line) {
  std::string field(line.substr(0, kNameWidth));
  for (char& c : field)
    if (c == '\0') c = ' ';
  return field;
}

}  // namespace

void ReadInfoBbs(std::string_view file_name) {
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kOpenError);

  SetCallerName(NameField(file.ReadLine()));                                    // 1 caller's name
  Door.BaudRate = ReadNumberLine(file);                                         // 2 speed
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));                    // 3 port
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));             // 4 security level
  Door.LocalMode = UpperCaseText(file.ReadLine()) == "TRUE";                    // 5 local
  SkipLine(file);                                                               // 6 not used
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));                // 7 minutes left
  Door.DisplayMode = file.ReadLine() == "TRUE" ? kDisplayAnsi : kDisplayPlain;  // 8 ANSI
  SkipLine(file);                                                               // 9 not used
  CloseDropFile(file);
}

}  // namespace vek
