#include "door/console/input.h"

#include <string>
#include <string_view>

#include "door/base/door_context.h"
#include "door/base/time_slice.h"
#include "door/comm/port.h"
#include "door/console/carrier.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "door/console/sysop_keys.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "runtime/crt.h"

namespace vek {
namespace {

PerRun<InputState> input_state;

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kCarriageReturn = 13;
constexpr char kCtrlA = 1;
constexpr char kCtrlN = 14;
constexpr std::string_view kRubOut = "\b \b";

// A key of the local keyboard. An extended key (a zero byte, then its scan code) is the
// sysop's and never reaches the door's prompts as itself.
char ReadLocalKey() {
  char key = ReadKey();
  if (key == 0 && KeyPressed()) HandleSysopKey(static_cast<uint8_t>(ReadKey()), key);
  return key;
}

// The piece of CommandStack before its first semicolon; the rest after that semicolon
// stays stacked.
String255 TakeStackedCommand() {
  const std::string_view stack = Input.CommandStack;
  const size_t semicolon = stack.find(';');
  const String255 piece = stack.substr(0, semicolon);
  const std::string rest(semicolon == std::string_view::npos ? std::string_view{}
                                                             : stack.substr(semicolon + 1));
  Input.CommandStack = rest;
  return piece;
}

}  // namespace

InputState& Input = *input_state;

bool TakeRemoteKey(char& key) {
  if (!CommCarrier()) CarrierLost();
  if (!CommCharAvailable()) return false;
  key = CommReceiveChar();
  Input.LastKeyRemote = true;
  return true;
}

char WaitForAnyKeySource() {
  Input.WaitPassCount = 0;
  Input.LastKeyRemote = false;
  char key = 0;
  for (;;) {
    // A NUL from the caller (a telnet bridge's CR NUL) is taken and passed over; while more
    // waits, the door keeps taking it rather than giving its time away.
    const bool took_remote = !Door.LocalMode && TakeRemoteKey(key);
    // Both sources in one pass: the local key wins. LastKeyRemote tells only that the port
    // gave a key in this wait, so it stays as the port left it.
    if (KeyPressed()) key = ReadLocalKey();
    if (key == 0 && !took_remote && Input.WaitPassCount % 100 == 99) ReleaseTimeSlice();
    ++Input.WaitPassCount;
    // The status line and the time limit on the first pass, and every 1001 after it.
    if (Door.StatusLineEnabled) {
      if (Input.WaitPassCount == 1) UpdateStatusLine();
      if (Input.WaitPassCount > 1000) Input.WaitPassCount = 0;
    }
    if (key != 0) return key;
    Tick();
  }
}

char ConsoleReadKey() {
  for (;;) {
    const char key = WaitForAnyKeySource();
    if (key != kCtrlA && key != kCtrlN) return key;
  }
}

char ReadFilteredKey() {
  const char key = ConsoleReadKey();
  const auto code = static_cast<unsigned char>(key);
  if (key == kBackspace || key == kTab || key == kCarriageReturn || (code >= 32 && code <= 126))
    return key;
  return '.';
}

String255 ConsoleReadLine() {
  String255 line = TakeStackedCommand();
  if (!line.empty()) {
    ConsoleWrite(line);
  } else {
    for (char key; (key = ReadFilteredKey()) != kCarriageReturn;) {
      if (key != kBackspace) {
        line += key;
        ConsoleWrite(std::string_view(&key, 1));
      } else if (!line.empty()) {
        line.pop_back();
        ConsoleWrite(kRubOut);
      }
    }
    if (Input.CommandStackingEnabled &&
        std::string_view(line).find(';') != std::string_view::npos) {
      Input.CommandStack = line;
      line = TakeStackedCommand();
    }
  }
  ConsoleWriteLine();
  return line;
}

bool ConsoleKeyWaiting() {
  return (!Door.LocalMode && CommCharAvailable()) || KeyPressed();
}

}  // namespace vek
