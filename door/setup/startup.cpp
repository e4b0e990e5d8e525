#include "door/setup/startup.h"

#include "door/console/output.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "door/setup/environment.h"
#include "door/setup/node_config.h"
#include "runtime/crt.h"
#include "runtime/dos_time.h"

namespace vek {
namespace {

// The local screen is cleared and its window keeps the last row for the status line.
void PrepareLocalScreen() {
  ClrScr();
  Window(1, 1, 80, static_cast<uint8_t>(Door.ScreenRows - 1));
}

// No drop file is read yet: every run is a local one, as the local log-on makes it.
void StartLocalRun() {
  Door.LocalMode = true;
  Door.DisplayMode = kDisplayAnsi;
  Door.SecurityLevel = 255;
  Door.TimeAllowed = 120;
}

}  // namespace

void DoorStartup(std::string_view /*config_file_name*/) {
  Door.StartVideoMode = GetVideoMode();
  Door.LocalAnsiActive = false;
  Door.ScreenRows = 25;
  Door.WaitPassCount = 0;
  Door.HelpLineShown = false;
  Door.InChat = false;
  PrepareLocalScreen();
  Door.NodeNumber = 1;
  Door.StatusForeground = 7;
  Door.StatusBackground = 1;
  Door.LocalRipRequested = false;
  Door.ComPort = 0;
  Door.CommandStack.clear();
  Door.PortOpen = false;
  Door.StatusRedrawPending = true;
  StoreConfigDefaults();

  Door.ScreenRows = 25;
  PrepareLocalScreen();
  SetLocalForeground(7);
  SetLocalBackground(0);
  Door.DefaultForeground = 7;
  Door.DefaultBackground = 0;
  const TimeOfDay now = GetTime();
  Door.StartTime = ClockTime{now.Hour, now.Minute, now.Second};
  StartLocalRun();

  if (Door.LocalRipRequested && Door.LocalMode) Door.DisplayMode = kDisplayRip;
  Door.CurrentForeground = Door.DefaultForeground;
  Door.CurrentBackground = Door.DefaultBackground;
  if (Door.DisplayMode == kDisplayAnsi) {
    ConsoleSetForeground(Door.StatusForeground);
    ConsoleSetBackground(Door.StatusBackground);
  }
  Door.TimeAdjust = 0;
  Door.UserFirstName = UpperCaseText(Door.UserFirstName);
  Door.UserLastName = UpperCaseText(Door.UserLastName);
  Door.CommandStackingEnabled = true;
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
  if (!Door.NetworkTimeSlice && Door.MultitaskerKind == kMultitaskerDos5Network)
    Door.MultitaskerKind = kMultitaskerDos5;
  ReportMultitasker();
}

}  // namespace vek
