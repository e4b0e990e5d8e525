// Opening the caller's line in tests and benchmarks as the start-up does: the default port
// table, the chosen driver, COM1 at a speed; and the remote caller's console around it. A
// driver prints by its name in a test's name.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "door/base/door_context.h"
#include "door/comm/port.h"
#include "door/console/input.h"
#include "runtime/crt.h"

namespace vek {

inline const char* DriverName(DriverKind driver) {
  return driver == DriverKind::Fossil ? "Fossil" : "Internal";
}

inline void PrintTo(DriverKind driver, std::ostream* out) {
  *out << DriverName(driver);
}

inline void UseDefaultPortTable() {
  std::array<uint16_t, 4> base{};
  std::array<uint8_t, 4> irq{};
  CommGetDefaultPorts(base, irq);
  CommSetPortTable(base, irq);
}

inline void SelectDriver(DriverKind driver) {
  if (driver == DriverKind::Fossil) {
    CommSelectFossil();
  } else {
    CommSelectInternal();
  }
}

inline void OpenCallersLine(DriverKind driver, int32_t speed) {
  UseDefaultPortTable();
  SelectDriver(driver);
  CommOpen(1);
  CommSetSpeed(speed);
}

// The door's side of a call on COM1 through the chosen driver, as the start-up leaves it:
// an ANSI caller, a colour screen, the window above the status row.
inline void OpenRemoteConsole(DriverKind driver) {
  CrtInit();
  Door.LocalMode = false;
  Door.LocalColor = true;
  Door.ScreenRows = 25;
  Door.DisplayMode = kDisplayAnsi;
  Door.DefaultForeground = Door.CurrentForeground = Door.LocalForeground = 7;
  Door.DefaultBackground = Door.CurrentBackground = Door.LocalBackground = 0;
  Input.CommandStackingEnabled = true;
  Window(1, 1, 80, 24);
  OpenCallersLine(driver, 115200);
  Door.PortOpen = true;
}

}  // namespace vek
