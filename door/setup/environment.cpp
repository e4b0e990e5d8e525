#include "door/setup/environment.h"

#include <string>
#include <string_view>

#include "door/base/door_context.h"
#include "door/base/time_slice.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "machine/interrupts.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kMultitaskerLines[] = {
    "No Multiplexer Detected", "DESQview Detected", "Windows 3.xx Detected",
    "OS/2 Detected",           "Win/NT Detected",   "Dos 5.0 with Network Detected",
    "Dos 5.0+ Detected",
};

// DESQview answers its version query, made through the DOS set-date call.
bool DesqviewPresent() {
  Registers r;
  r.AX = 0x2B01;
  r.CX = 0x4445;
  r.DX = 0x5351;
  Intr(0x21, r);
  return r.AL() != 0xFF;
}

bool WindowsEnhancedMode() {
  Registers r;
  r.AX = 0x1600;
  Intr(0x2F, r);
  const uint8_t al = r.AL();
  return al != 0x00 && al != 0x01 && al != 0x80 && al != 0xFF;
}

}  // namespace

void DetectMultitasker() {
  Door.MultitaskerKind = kMultitaskerNone;
  if (DesqviewPresent()) {
    Door.MultitaskerKind = kMultitaskerDesqview;
    return;
  }
  if (WindowsEnhancedMode()) {
    Door.MultitaskerKind = kMultitaskerWindows;
    return;
  }
  Registers version;
  version.SetAH(0x30);
  Intr(0x21, version);
  const uint8_t major = version.AL();
  if (major == 10 || major == 20) {
    Door.MultitaskerKind = kMultitaskerOs2;
    return;
  }
  if (major >= 5 && major <= 9) {
    Registers true_version;
    true_version.AX = 0x3306;
    Intr(0x21, true_version);
    if (true_version.BX == 0x3205) {
      Door.MultitaskerKind = kMultitaskerWindowsNt;
    } else if (true_version.BL() >= 5) {
      Door.MultitaskerKind = kMultitaskerDos5Network;
    }
  }
}

void DesqviewProbe() {
  if (DesqviewPresent()) Door.DesqviewAware = true;
}

namespace {

constexpr int kRipPolls = 667;
constexpr size_t kRipAnswerLength = 14;

}  // namespace

bool DetectRip() {
  // A node that knows its callers never speak RIP spares them the query's second and a half.
  if (Door.LocalMode || Door.RipQueryOff) return false;
  SendRemote("\x1b[0;30m\r\n");
  CrtWriteLine();
  CrtWriteLine("Checking for RIP");
  SendRemote("\x1b[!");
  Delay(222);
  std::string answer;
  for (int poll = 1; poll <= kRipPolls && answer.size() < kRipAnswerLength; ++poll) {
    char c = 0;
    if (TakeRemoteKey(c)) {
      answer.push_back(c);
    } else if (poll % 50 == 0) {
      ReleaseTimeSlice();
    }
    Delay(2);
  }
  const bool rip = answer.starts_with("RIP");
  if (rip) {
    CrtWriteLine("Rip Detected");
    char discarded = 0;
    TakeRemoteKey(discarded);
  }
  ConsoleWriteLine();
  return rip;
}

void ReportMultitasker() {
  ConsoleSetColor(2, 0);
  const uint8_t kind = Door.MultitaskerKind;
  CrtWriteLine(kind <= kMultitaskerDos5 ? kMultitaskerLines[kind] : kMultitaskerLines[0]);
  ReleaseTimeSlice();
}

}  // namespace vek
