// DOOR32.SYS, revision 1, written by the BBS packages of today (Mystic, Synchronet, ENiGMA,
// WWIV and others). Its comm type and handle are only a hint: several packages write them
// wrong (WWIV on Linux always writes 0, local), so a port wired on the command line always
// wins over both.
#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"
#include "machine/com_wiring.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening \"DOOR32.SYS\".";
constexpr std::string_view kCannotLoad = "Cannot load DOOR32.SYS";

constexpr int32_t kCommLocal = 0;
// Serial and telnet callers alike come in on COM1, the port the handle is offered for.
constexpr uint8_t kCallersPort = 1;

// 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 enhanced; Avatar and the enhanced modes fall back to
// ANSI, and a value the revision does not name to plain text.
DisplayMode DisplayModeOf(int32_t emulation) {
  switch (emulation) {
    case 1:
    case 2:
    case 4:
      return kDisplayAnsi;
    case 3:
      return kDisplayRip;
    default:
      return kDisplayPlain;
  }
}

bool Blank(std::string_view text) {
  return WithoutTrailingBlanks(text).empty();
}

}  // namespace

void ReadDoor32Sys(std::string_view file_name) {
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kCannotLoad);

  const int32_t comm_type = ReadNumberLine(file);  // 1 comm type: 0 local, 1 serial, 2 telnet
  const int32_t handle = ReadNumberLine(file);     // 2 the line's handle
  Door.BaudRate = ReadNumberLine(file);            // 3 speed
  SkipLine(file);                                  // 4 BBS software and version
  SkipLine(file);                                  // 5 user record
  const String255 real_name = file.ReadLine();     // 6 caller's real name
  const String255 alias = file.ReadLine();         // 7 caller's alias
  SetCallerName(Blank(real_name) ? alias : real_name);
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // 8 security level
  Door.TimeAllowed = static_cast<int16_t>(ReadNumberLine(file));     // 9 minutes left
  Door.DisplayMode = DisplayModeOf(ReadNumberLine(file));            // 10 emulation
  Door.NodeNumber = static_cast<uint8_t>(ReadNumberLine(file));      // 11 node
  CloseDropFile(file);

  // A wire on the command line wins: the comm type and handle only pick one when none was given.
  if (const uint8_t given = GivenCallersPort(); given != 0) {
    Door.LocalMode = false;
    Door.ComPort = given;
    return;
  }
  Door.LocalMode = comm_type == kCommLocal;
  Door.ComPort = Door.LocalMode ? 0 : kCallersPort;
  if (!Door.LocalMode) ComOfferHandle(kCallersPort, handle);
}

}  // namespace vek
