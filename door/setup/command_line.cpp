#include "door/setup/command_line.h"

#include <string_view>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "runtime/program.h"
#include "runtime/short_string.h"

namespace vek {
namespace {

void ApplySwitch(char letter, std::string_view value) {
  switch (letter) {
    case 'B':
      Door.LockedBaud = TextToNumber(value);
      break;
    case 'C':
      Door.ComPort = static_cast<uint8_t>(TextToNumber(value));
      break;
    case 'L':
      Door.ForceLocal = true;
      break;
    case 'M':
      Door.ConfigNodeSuffix = value;
      break;
    case 'N':
      Door.NodeNumber = static_cast<uint8_t>(TextToNumber(value));
      break;
    case 'P':
      Door.DropFilePath = value;
      if (value.empty() || value.back() != '\\') Door.DropFilePath += '\\';
      break;
    case 'R':
      Door.LocalRipRequested = true;
      break;
    case 'V':
      Door.LocalScreenOff = true;
      break;
    case 'W':
      Door.NetworkTimeSlice = true;
      break;
    default:  // not the door's: left alone without a word
      break;
  }
}

// A BBS of today names its drop file outright (--dropfile=PATH), in the case the file
// system has it.
constexpr std::string_view kDropFileOption = "--DROPFILE=";
// The node configuration's RIP OFF for a board that starts every node with one command line.
constexpr std::string_view kNoRipOption = "--NO-RIP";

}  // namespace

void ParseCommandLine() {
  Door.ForceLocal = false;
  Door.DropFilePath.clear();
  Door.DropFileName.clear();
  Door.ConfigNodeSuffix.clear();
  for (int i = 1; i <= ParamCount(); ++i) {
    const String255 argument = UpperCaseText(ParamStr(i));
    const std::string_view text = argument;
    if (text.size() >= 2 && text[0] == '/') ApplySwitch(text[1], text.substr(2));
    if (text.starts_with(kDropFileOption))
      Door.DropFileName = ParamStr(i).substr(kDropFileOption.size());
    if (text == kNoRipOption) Door.RipQueryOff = true;
  }
}

}  // namespace vek
