// JUMPER.DAT, written by 2 A.M.
#include "door/dropfile/drop_file.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening JUMPER.DAT";
constexpr std::string_view kFileName = "JUMPER.DAT";
constexpr std::string_view kOpenError = "Cannot open JUMPER.DAT";

}  // namespace

void ReadJumperDat() {
  Door.LocalMode = false;
  Door.SecurityLevel = 0;  // this file carries none
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kOpenError);

  SkipLines(file, 4);
  Door.UserFirstName = file.ReadLine();  // line 5
  Door.UserLastName = file.ReadLine();
  SkipLines(file, 1);
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));  // line 8
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));
  if (Door.ComPort == 0) Door.LocalMode = true;
  Door.BaudRate = ReadNumberLine(file);  // line 10
  if (Door.BaudRate == 0) Door.LocalMode = true;
  SkipLines(file, 4);
  // Lines 15 and 16, case matters: graphics, then ANSI colour.
  const String255 graphics = file.ReadLine();
  const String255 ansi = file.ReadLine();
  Door.DisplayMode = kDisplayPlain;
  if (graphics == "TRUE" && ansi == "FALSE") Door.DisplayMode = kDisplayGraphics;
  if (ansi == "TRUE") Door.DisplayMode = kDisplayAnsi;
  file.Close();
}

}  // namespace vek
