// The one record of state of a door run: configuration, caller and run-time fields.
#pragma once

#include <array>
#include <cstdint>

#include "door/base/time_slice.h"
#include "runtime/program.h"
#include "runtime/short_string.h"

namespace vek {

// The kind of drop file, by the number the node configuration stores for its BBSTYPE word.
enum BbsType : uint8_t {
  kBbsLocal = 1,
  kBbsQuick = 3,
  kBbsPcb12 = 4,
  kBbsWwiv = 5,
  kBbsPcb15 = 6,
  kBbsRbbs = 7,
  kBbsPhoenix = 8,
  kBbsCallinfo = 9,
  kBbsPcb14 = 10,
  kBbsDoorSys = 11,
  kBbsSpitfire = 12,
  kBbs2am = 13,
  kBbsTribbs = 14,
  kBbsDoor32 = 32,
};

// What the caller's terminal shows.
enum DisplayMode : uint8_t {
  kDisplayPlain = 1,
  kDisplayGraphics = 2,
  kDisplayAnsi = 3,
  kDisplayAnsiMusic = 4,
  kDisplayRip = 5,
};

struct ClockTime {
  uint16_t Hour = 0, Minute = 0, Second = 0;
};

struct DoorContext {
  // Configuration, from the node configuration file and the command line.
  vek::BbsType BbsType = {};
  ShortString<30> SysopFirstName;
  ShortString<30> SysopLastName;
  ShortString<70> BbsName;
  String255 PauseCode;
  uint16_t MaxMinutes = 0;
  bool LocalColor = false;
  bool DorinfoColor1 = false;
  uint8_t StatusForeground = 0;
  uint8_t StatusBackground = 0;
  bool StatusLineEnabled = false;
  bool UseFossil = false;
  int32_t LockedBaud = 0;
  std::array<uint16_t, 4> PortBase = {};  // element 0 is COM1
  std::array<uint8_t, 4> PortIrq = {};
  uint8_t ComPort = 0;
  uint8_t NodeNumber = 0;
  String255 DropFilePath;
  String255 DropFileName;  // --dropfile=PATH: the drop file itself, whatever its name
  bool ForceLocal = false;
  ShortString<2> ConfigNodeSuffix;
  bool LocalRipRequested = false;
  bool LocalScreenOff = false;
  bool NetworkTimeSlice = false;
  bool RipQueryOff = false;  // RIP OFF or --no-rip: no caller of this node speaks RIP

  // The caller, from the drop file.
  ShortString<30> UserFirstName;
  ShortString<30> UserLastName;
  uint16_t SecurityLevel = 0;
  int16_t TimeAllowed = 0;
  int32_t BaudRate = 0;
  bool LocalMode = false;
  vek::DisplayMode DisplayMode = {};

  // Run time.
  ClockTime StartTime;
  uint8_t ScreenRows = 0;
  uint8_t DefaultForeground = 0;
  uint8_t DefaultBackground = 0;
  uint8_t CurrentForeground = 0;
  uint8_t CurrentBackground = 0;
  uint8_t LocalForeground = 0;
  uint8_t LocalBackground = 0;
  bool LocalAnsiActive = false;
  int16_t TimeAdjust = 0;
  bool InChat = false;
  bool PortOpen = false;
  uint16_t StartVideoMode = 0;
  ExitProcedure SavedExitProc = nullptr;
  vek::MultitaskerKind MultitaskerKind = kMultitaskerNone;
  bool DesqviewAware = false;
};

extern DoorContext& Door;

// The door's title, shown on the status line and the local-screen-off notice.
inline constexpr const char* ProgramTitle = "Vek-BBS - Version 2.00";

}  // namespace vek
