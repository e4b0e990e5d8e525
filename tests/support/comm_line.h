// Opening the caller's line in tests and benchmarks as the start-up does: the default port
// table, the chosen driver, COM1 at a speed. A driver prints by its name in a test's name.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "door/comm/port.h"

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

}  // namespace vek
