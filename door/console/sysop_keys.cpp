#include "door/console/sysop_keys.h"

#include <string_view>

#include "door/base/door_context.h"
#include "door/base/time_slice.h"
#include "door/console/chat.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "machine/call_record.h"
#include "machine/keyboard.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {
namespace {

constexpr char kAfterChat = 3;
constexpr int16_t kMinutesPerKey = 5;
constexpr uint16_t kEjectPause = 500;
constexpr std::string_view kEjectNotice =
    "The SYSOP has terminated the game and is returning you to the BBS!";

}  // namespace

void HandleSysopKey(uint8_t scan_code, char& key) {
  key = 0;
  switch (scan_code) {
    case scan::kF1:
      ToggleStatusLine();
      break;
    case scan::kF2:
      if (Door.InChat) break;  // chats do not nest
      Door.InChat = true;
      SysopChat();
      Door.InChat = false;
      key = kAfterChat;
      break;
    case scan::kF7:
      Door.TimeAdjust = static_cast<int16_t>(Door.TimeAdjust + kMinutesPerKey);
      break;
    case scan::kF8:
      Door.TimeAdjust = static_cast<int16_t>(Door.TimeAdjust - kMinutesPerKey);
      break;
    case scan::kF10:
      SysopEject();
      CallEnds("ejected by the sysop");
      Halt(0);
    default:
      break;  // F3 to F6, F9 and every other key are free
  }
}

void SysopEject() {
  ConsoleWriteLine();
  ConsoleWriteLine();
  ConsoleSetColor(15, 0);
  ConsoleWrite(kEjectNotice);
  ReleaseTimeSlice();
  Delay(kEjectPause);
  ReleaseTimeSlice();
}

}  // namespace vek
