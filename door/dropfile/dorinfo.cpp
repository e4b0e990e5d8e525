// DORINFOn.DEF, written by RBBS, QuickBBS, Force, RemoteAccess and Ezycom.
#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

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

// A number field; blanks after the number would spoil it.
int32_t ReadPaddedNumber(TextFile& file) {
  return TextToNumber(WithoutTrailingBlanks(file.ReadLine()));
}

}  // namespace

// The name carries the node number (DORINFO12.DEF for node 12), so the table's name, node
// 1's, is not used.
void ReadDorinfo(std::string_view) {
  if (Door.BbsType == kBbsQuick) Door.DorinfoColor1 = true;
  const std::string name = "DORINFO" + NumberToText(Door.NodeNumber) + ".DEF";
  TextFile file;
  OpenDropFile(file, name, "", "Can't open " + name);
  Door.LocalMode = false;

  SkipLine(file);  // 1 BBS name
  SkipLine(file);  // 2 sysop's first name
  SkipLine(file);  // 3 sysop's last name
  // 4 port, "COM1": the digit stands alone in the fourth column.
  const std::string port_line = file.ReadLine().str();
  Door.ComPort = static_cast<uint8_t>(CharacterNumber(port_line, 4));
  CheckPortNamed(file, port_line, Door.ComPort, name + " line 4 names no COM port");
  if (Door.ComPort == 0) Door.LocalMode = true;
  Door.BaudRate = SpeedBeforeBaud(file.ReadLine());  // 5 speed, "2400 BAUD,N,8,1"
  if (Door.BaudRate == 0) Door.LocalMode = true;
  SkipLine(file);                                   // 6 network type
  Door.UserFirstName = file.ReadLine();             // 7 caller's first name
  Door.UserLastName = file.ReadLine();              // 8 caller's last name
  SkipLine(file);                                   // 9 city
  const int32_t graphics = ReadPaddedNumber(file);  // 10 graphics
  // COLOR1 boards count their graphics one higher.
  Door.DisplayMode =
      static_cast<DisplayMode>(static_cast<uint32_t>(graphics) + 1 + (Door.DorinfoColor1 ? 1 : 0));
  Door.SecurityLevel = static_cast<uint16_t>(ReadPaddedNumber(file));  // 11 security level
  Door.TimeAllowed = static_cast<int16_t>(ReadPaddedNumber(file));     // 12 minutes left
  CloseDropFile(file);
  Door.UserFirstName = UpperCaseText(Door.UserFirstName);
  Door.UserLastName = UpperCaseText(Door.UserLastName);
}

}  // namespace vek
