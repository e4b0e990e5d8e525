// DORINFOn.DEF, written by RBBS, QuickBBS, Force, RemoteAccess and Ezycom.
#include <string>

#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"

namespace vek {
namespace {

constexpr std::string_view kBaud = "BAUD";

// "2400 BAUD,N,8,1" gives 2400: the text before the blank in front of "BAUD".
int32_t SpeedBeforeBaud(std::string_view line) {
  const std::string upper = UpperCaseText(line);
  const size_t baud = upper.find(kBaud);
  if (baud == std::string::npos || baud < 2) return 0;
  return TextToNumber(std::string_view(upper).substr(0, baud - 1));
}

}  // namespace

void ReadDorinfo() {
  if (Door.BbsType == kBbsQuick) Door.DorinfoColor1 = true;
  const std::string name = "DORINFO" + NumberToText(Door.NodeNumber) + ".DEF";
  TextFile file;
  if (!OpenDropFile(file, name)) DropFileError("Can't open " + name);
  Door.LocalMode = false;

  SkipLines(file, 3);  // BBS name, sysop first and last name
  // "COM1": the port's digit stands alone in the fourth column.
  Door.ComPort = static_cast<uint8_t>(CharacterNumber(file.ReadLine(), 4));
  if (Door.ComPort == 0) Door.LocalMode = true;
  Door.BaudRate = SpeedBeforeBaud(file.ReadLine());
  if (Door.BaudRate == 0) Door.LocalMode = true;
  SkipLines(file, 1);
  Door.UserFirstName = file.ReadLine();
  Door.UserLastName = file.ReadLine();
  SkipLines(file, 1);  // city

  const int32_t graphics = TextToNumber(WithoutTrailingBlanks(file.ReadLine()));
  // COLOR1 boards count their graphics one higher.
  Door.DisplayMode =
      static_cast<uint8_t>(static_cast<uint32_t>(graphics) + 1 + (Door.DorinfoColor1 ? 1 : 0));
  Door.SecurityLevel = static_cast<uint16_t>(TextToNumber(WithoutTrailingBlanks(file.ReadLine())));
  Door.TimeAllowed = static_cast<int16_t>(TextToNumber(WithoutTrailingBlanks(file.ReadLine())));
  file.Close();
  Door.UserFirstName = UpperCaseText(Door.UserFirstName);
  Door.UserLastName = UpperCaseText(Door.UserLastName);
}

}  // namespace vek
