// TRIBBS.SYS, written by TriBBS.
#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening TRIBBS.SYS";
constexpr std::string_view kFileName = "TRIBBS.SYS";
constexpr std::string_view kOpenError = "Cannot open TRIBBS.SYS";

}  // namespace

void ReadTribbsSys() {
  Door.LocalMode = false;
  Door.SecurityLevel = 0;
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kOpenError);

  SkipLines(file, 1);
  const FullName name = SplitFullName(UpperCaseText(file.ReadLine()));
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
  SkipLines(file, 3);
  Door.DisplayMode = file.ReadLine() == "Y" ? kDisplayAnsi : kDisplayPlain;  // line 6
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));
  SkipLines(file, 3);
  Door.NodeNumber = static_cast<uint8_t>(ReadNumberLine(file));  // line 11
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));
  if (Door.ComPort == 0) Door.LocalMode = true;
  if (ReadNumberLine(file) == 0) Door.LocalMode = true;  // line 13, the connection speed
  const int32_t port_speed = ReadNumberLine(file);
  Door.BaudRate = port_speed;
  Door.LockedBaud = port_speed;
  if (port_speed == 0) Door.LocalMode = true;
  file.Close();
}

}  // namespace vek
