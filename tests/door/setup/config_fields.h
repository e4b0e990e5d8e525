// The configuration fields of the door context as one value, so a test can say which of
// them a line or a switch changed and that no other one moved.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "door/base/door_context.h"

namespace vek {

struct ConfigFields {
  int BbsType = 0;
  std::string SysopFirstName, SysopLastName, BbsName, PauseCode;
  int MaxMinutes = 0;
  bool LocalColor = false, DorinfoColor1 = false;
  int StatusForeground = 0, StatusBackground = 0;
  bool StatusLineEnabled = false, UseFossil = false;
  int32_t LockedBaud = 0;
  std::array<uint16_t, 4> PortBase = {};
  std::array<uint8_t, 4> PortIrq = {};
  int ComPort = 0, NodeNumber = 0;
  std::string DropFilePath, DropFileName;
  bool ForceLocal = false;
  std::string ConfigNodeSuffix;
  bool LocalRipRequested = false, LocalScreenOff = false, NetworkTimeSlice = false;
  bool RipQueryOff = false;

  bool operator==(const ConfigFields&) const = default;
};

inline ConfigFields CurrentConfigFields() {
  ConfigFields f;
  f.BbsType = Door.BbsType;
  f.SysopFirstName = Door.SysopFirstName.str();
  f.SysopLastName = Door.SysopLastName.str();
  f.BbsName = Door.BbsName.str();
  f.PauseCode = Door.PauseCode.str();
  f.MaxMinutes = Door.MaxMinutes;
  f.LocalColor = Door.LocalColor;
  f.DorinfoColor1 = Door.DorinfoColor1;
  f.StatusForeground = Door.StatusForeground;
  f.StatusBackground = Door.StatusBackground;
  f.StatusLineEnabled = Door.StatusLineEnabled;
  f.UseFossil = Door.UseFossil;
  f.LockedBaud = Door.LockedBaud;
  f.PortBase = Door.PortBase;
  f.PortIrq = Door.PortIrq;
  f.ComPort = Door.ComPort;
  f.NodeNumber = Door.NodeNumber;
  f.DropFilePath = Door.DropFilePath.str();
  f.DropFileName = Door.DropFileName.str();
  f.ForceLocal = Door.ForceLocal;
  f.ConfigNodeSuffix = Door.ConfigNodeSuffix.str();
  f.LocalRipRequested = Door.LocalRipRequested;
  f.LocalScreenOff = Door.LocalScreenOff;
  f.NetworkTimeSlice = Door.NetworkTimeSlice;
  f.RipQueryOff = Door.RipQueryOff;
  return f;
}

// What the start-up stores before the configuration is read (its own values, then the
// configuration defaults).
inline ConfigFields StartupConfigFields() {
  ConfigFields f;
  f.BbsType = kBbsLocal;
  f.SysopFirstName = "BRANT";
  f.SysopLastName = "HALVEY";
  f.BbsName = "The Copper Kettle BBS";
  f.PauseCode = "@PAUSE@";
  f.MaxMinutes = 999;
  f.LocalColor = true;
  f.StatusForeground = 7;
  f.StatusBackground = 1;
  f.StatusLineEnabled = true;
  f.PortBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  f.PortIrq = {4, 3, 4, 3};
  f.NodeNumber = 1;
  return f;
}

// The start-up's own values, as it sets them before reading the configuration.
inline void StoreStartupValues() {
  Door.NodeNumber = 1;
  Door.StatusForeground = 7;
  Door.StatusBackground = 1;
  Door.LocalRipRequested = false;
  Door.ComPort = 0;
  Door.PortBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  Door.PortIrq = {4, 3, 4, 3};
}

inline std::ostream& operator<<(std::ostream& out, const ConfigFields& f) {
  out << "{BbsType " << f.BbsType << ", sysop \"" << f.SysopFirstName << "\" \"" << f.SysopLastName
      << "\", BbsName \"" << f.BbsName << "\", PauseCode \"" << f.PauseCode << "\", MaxMinutes "
      << f.MaxMinutes << ", LocalColor " << f.LocalColor << ", DorinfoColor1 " << f.DorinfoColor1
      << ", status " << f.StatusForeground << "/" << f.StatusBackground
      << (f.StatusLineEnabled ? " on" : " off") << ", UseFossil " << f.UseFossil << ", LockedBaud "
      << f.LockedBaud << ", ports";
  for (size_t i = 0; i < 4; ++i)
    out << " " << std::hex << f.PortBase[i] << std::dec << "/" << int{f.PortIrq[i]};
  return out << ", ComPort " << f.ComPort << ", NodeNumber " << f.NodeNumber << ", DropFilePath \""
             << f.DropFilePath << "\", DropFileName \"" << f.DropFileName << "\", ForceLocal "
             << f.ForceLocal << ", suffix \"" << f.ConfigNodeSuffix << "\", rip "
             << f.LocalRipRequested << ", screen off " << f.LocalScreenOff << ", /W "
             << f.NetworkTimeSlice << ", RIP query " << (f.RipQueryOff ? "off" : "on") << "}";
}

}  // namespace vek
