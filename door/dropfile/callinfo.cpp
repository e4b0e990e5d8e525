// callinfo.bbs, written by Wildcat! 2.x.
#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening file \"Callinfo.bbs\".";
constexpr std::string_view kFileName = "callinfo.bbs";
constexpr std::string_view kOpenError = "Error in opening \"Callinfo.bbs\"";

}  // namespace

void ReadCallinfoBbs() {
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kOpenError);

  const FullName name = SplitFullName(file.ReadLine());
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
  SkipLines(file, 2);
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // line 4
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));
  Door.DisplayMode = UpperCaseText(file.ReadLine()) == "COLOR" ? kDisplayAnsi : kDisplayPlain;
  SkipLines(file, 21);
  Door.LocalMode = UpperCaseText(file.ReadLine()) != "REMOTE";  // line 28
  // "COM2": the port's digit stands alone in the fourth column.
  Door.ComPort = static_cast<uint8_t>(CharacterNumber(file.ReadLine(), 4));
  SkipLines(file, 1);
  Door.BaudRate = ReadNumberLine(file);  // line 31
  file.Close();
}

}  // namespace vek
