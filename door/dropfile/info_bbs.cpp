// info.bbs, written by Phoenix.
#include <string>

#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening file \"info.bbs\"";
constexpr std::string_view kFileName = "info.bbs";
constexpr std::string_view kOpenError = "Error in opening \"info.bbs\"";
constexpr size_t kNameWidth = 25;

}  // namespace

void ReadInfoBbs() {
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kOpenError);

  // The name is a fixed-width field, padded with blanks or zero bytes.
  std::string name_field = file.ReadLine().str().substr(0, kNameWidth);
  for (char& c : name_field)
    if (c == '\0') c = ' ';
  const FullName name = SplitFullName(name_field);
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
  Door.BaudRate = ReadNumberLine(file);
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));
  Door.LocalMode = UpperCaseText(file.ReadLine()) == "TRUE";
  SkipLines(file, 1);
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));                // line 7
  Door.DisplayMode = file.ReadLine() == "TRUE" ? kDisplayAnsi : kDisplayPlain;  // case matters
  SkipLines(file, 1);
  file.Close();
}

}  // namespace vek
