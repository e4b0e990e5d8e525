// The interrupt vector table: a handler per vector, none at load.
#include <array>

#include "machine/interrupts.h"
#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<std::array<InterruptHandler, 256>> vectors;
}

InterruptHandler GetIntVec(uint8_t vector) {
  return (*vectors)[vector];
}

void SetIntVec(uint8_t vector, InterruptHandler handler) {
  (*vectors)[vector] = handler;
}

}  // namespace vek
