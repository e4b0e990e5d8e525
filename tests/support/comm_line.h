// Opening the caller's line in tests and benchmarks as the start-up does: the default port
// table, the chosen driver, COM1 at a speed.
#pragma once

#include <array>
#include <cstdint>

#include "door/comm/port.h"

namespace vek {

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
