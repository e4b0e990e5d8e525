// Which multitasker the door runs under, and giving it the rest of the time slice while the
// door only waits.
#pragma once

#include <cstdint>

namespace vek {

enum MultitaskerKind : uint8_t {
  kMultitaskerNone = 0,
  kMultitaskerDesqview = 1,
  kMultitaskerWindows = 2,
  kMultitaskerOs2 = 3,
  kMultitaskerWindowsNt = 4,
  kMultitaskerDos5Network = 5,
  kMultitaskerDos5 = 6,
};

void ReleaseTimeSlice();

}  // namespace vek
