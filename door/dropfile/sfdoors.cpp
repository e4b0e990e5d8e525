// SFDOORS.DAT, written by Spitfire.
#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening \"SFDOORS.DAT\".";
constexpr std::string_view kFileName = "SFDOORS.DAT";
constexpr std::string_view kOpenError = "Cannot load SFDOORS.DAT";

}  // namespace

void ReadSfdoorsDat() {
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kOpenError);

  SkipLines(file, 1);
  const FullName name = SplitFullName(UpperCaseText(file.ReadLine()));
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
  SkipLines(file, 2);
  Door.BaudRate = ReadNumberLine(file);  // line 5
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));
  Door.LocalMode = Door.BaudRate == 0 || Door.ComPort == 0;
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));  // line 7
  SkipLines(file, 2);
  Door.DisplayMode = UpperCaseText(file.ReadLine()) == "TRUE" ? kDisplayAnsi : kDisplayPlain;
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // line 11
  file.Close();
}

}  // namespace vek
