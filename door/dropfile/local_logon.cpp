// No BBS is involved: the sysop, or a user at the console, logs on by name.
#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/console/input.h"
#include "door/dropfile/drop_file.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {
namespace {

constexpr std::string_view kBoxTop =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view kBoxMiddle = "\xB3          Local Logon          \xB3";
constexpr std::string_view kBoxBottom =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
constexpr std::string_view kNamePrompt = "Please enter your name below (or leave blank for ";
constexpr std::string_view kLastNamePrompt = "Please enter your last name:";
constexpr std::string_view kInputMark = ">";

constexpr int16_t kLocalMinutes = 120;
constexpr uint16_t kLocalSecurity = 255;

// The answer is typed at the console, so its echo belongs on the local screen even when /V
// keeps the call itself off it.
String255 AskLine() {
  CrtWrite(kInputMark);
  struct ScreenOn {
    bool Off = Door.LocalScreenOff;
    ScreenOn() { Door.LocalScreenOff = false; }
    ~ScreenOn() { Door.LocalScreenOff = Off; }
  } screen_on;
  return ConsoleReadLine();
}

}  // namespace

void LocalLogon(std::string_view) {
  // A node number may come as the first argument, before any switch.
  if (const int32_t node = TextToNumber(ParamStr(1)); node > 0) {
    Door.NodeNumber = static_cast<uint8_t>(node);
  }
  Door.LocalMode = true;

  CrtWriteLine();
  CrtWriteLine(kBoxTop);
  CrtWriteLine(kBoxMiddle);
  CrtWriteLine(kBoxBottom);
  CrtWriteLine();
  CrtWriteLine(std::string(kNamePrompt) + Door.SysopFirstName.str() + " " +
               Door.SysopLastName.str() + "):");
  const String255 answer = AskLine();
  if (answer.empty()) {
    Door.UserFirstName = UpperCaseText(Door.SysopFirstName);
    Door.UserLastName = UpperCaseText(Door.SysopLastName);
  } else {
    SetCallerName(UpperCaseText(answer));
    if (Door.UserLastName.empty()) {
      CrtWriteLine(kLastNamePrompt);
      Door.UserLastName = UpperCaseText(AskLine());
    }
  }
  Door.DisplayMode = kDisplayAnsi;
  Door.TimeAllowed = kLocalMinutes;
  Door.SecurityLevel = kLocalSecurity;
}

}  // namespace vek
