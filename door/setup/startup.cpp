#include "door/setup/startup.h"

#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/comm/port.h"
#include "door/console/local_ansi.h"
#include "door/console/output.h"
#include "door/dropfile/drop_file.h"
#include "door/dropfile/formats.h"
#include "door/exit/exit_handlers.h"
#include "door/setup/environment.h"
#include "door/setup/node_config.h"
#include "machine/call_record.h"
#include "runtime/crt.h"
#include "runtime/dos_time.h"
#include "runtime/program.h"

namespace vek {
namespace {

// The local screen is cleared and its window keeps the last row for the status line.
void PrepareLocalScreen() {
  ClrScr();
  Window(1, 1, 80, static_cast<uint8_t>(Door.ScreenRows - 1));
}

void OpenCallersPort() {
  if (Door.UseFossil) {
    CommSelectFossil();
  } else {
    CommSelectInternal();
  }
  const bool opened = CommOpen(Door.ComPort);
  CommSetSpeed(Door.LockedBaud != 0 ? Door.LockedBaud : Door.BaudRate);
  Door.PortOpen = true;
  if (Door.UseFossil && !opened) {
    // The door carries on as if the port were usable.
    CrtWriteLine();
    CrtWriteLine("Fossil was not initialized properly! You should change to INTERNAL");
    CrtWriteLine("communications routines.");
    Delay(1500);
  }
}

// The log of calls learns who called as the start-up does.
void TellCallRecord() {
  Call.Node = Door.NodeNumber;
  const DropFileFormat* format = DropFileFormatOf(Door.BbsType);
  Call.BbsType = format != nullptr ? std::string(format->Keyword) : std::to_string(Door.BbsType);
  Call.Caller = Door.UserFirstName.str();
  if (!Door.UserLastName.empty()) Call.Caller += " " + Door.UserLastName.str();
}

}  // namespace

void DoorStartup(std::string_view config_file_name) {
  Call.Open = true;
  LocalAnsiReset();
  Door.StartVideoMode = GetVideoMode();
  Door.LocalAnsiActive = false;
  Door.ScreenRows = 25;
  Door.InChat = false;
  PrepareLocalScreen();
  Door.NodeNumber = 1;
  Door.StatusForeground = 7;
  Door.StatusBackground = 1;
  Door.LocalRipRequested = false;
  Door.ComPort = 0;
  Door.PortOpen = false;
  Door.SavedExitProc = Program().ExitProc;
  Program().ExitProc = StartupExitHandler;
  CommGetDefaultPorts(Door.PortBase, Door.PortIrq);
  ReadNodeConfig(config_file_name);
  TellCallRecord();

  Door.ScreenRows = 25;
  PrepareLocalScreen();
  SetLocalForeground(7);
  SetLocalBackground(0);
  Door.DefaultForeground = 7;
  Door.DefaultBackground = 0;
  const TimeOfDay now = GetTime();
  Door.StartTime = ClockTime{now.Hour, now.Minute, now.Second};
  ReadDropFile();
  TellCallRecord();
  CommSetPortTable(Door.PortBase, Door.PortIrq);
  if (!Door.LocalMode) OpenCallersPort();

  if (Door.LocalRipRequested && Door.LocalMode) Door.DisplayMode = kDisplayRip;
  if (Door.DisplayMode != kDisplayRip && DetectRip()) Door.DisplayMode = kDisplayRip;
  DesqviewProbe();
  Door.CurrentForeground = Door.DefaultForeground;
  Door.CurrentBackground = Door.DefaultBackground;
  if (Door.DisplayMode == kDisplayAnsi) {
    ConsoleSetForeground(Door.StatusForeground);
    ConsoleSetBackground(Door.StatusBackground);
  }
  Door.TimeAdjust = 0;
  Door.UserFirstName = UpperCaseText(Door.UserFirstName);
  Door.UserLastName = UpperCaseText(Door.UserLastName);
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
  if (!Door.NetworkTimeSlice && Door.MultitaskerKind == kMultitaskerDos5Network)
    Door.MultitaskerKind = kMultitaskerDos5;
  ReportMultitasker();
}

}  // namespace vek
