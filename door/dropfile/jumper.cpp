// JUMPER.DAT, written by 2 A.M.
#include "door/base/door_context.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening JUMPER.DAT";
constexpr std::string_view kOpenError = "Cannot open JUMPER.DAT";

}  // namespace

void ReadJumperDat(std::string_view file_name) {
  Door.LocalMode = false;
  Door.SecurityLevel = 0;  // this file carries none
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kOpenError);

  SkipLines(file, 4);                                             // 1 to 4, not used
  Door.UserFirstName = file.ReadLine();                           // 5 caller's first name
  Door.UserLastName = file.ReadLine();                            // 6 caller's last name
  SkipLine(file);                                                 // 7 not used
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));  // 8 minutes left
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));      // 9 port
  if (Door.ComPort == 0) Door.LocalMode = true;
  Door.BaudRate = ReadNumberLine(file);  // 10 speed
  if (Door.BaudRate == 0) Door.LocalMode = true;
  SkipLines(file, 4);                          // 11 to 14, not used
  const String255 graphics = file.ReadLine();  // 15 graphics, case matters
  const String255 ansi = file.ReadLine();      // 16 ANSI colour, case matters
  Door.DisplayMode = kDisplayPlain;
  if (graphics == "TRUE" && ansi == "FALSE") Door.DisplayMode = kDisplayGraphics;
  if (ansi == "TRUE") Door.DisplayMode = kDisplayAnsi;
  CloseDropFile(file);
}

}  // namespace vek
