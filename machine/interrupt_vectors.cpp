// The interrupt vector table: a handler per vector, none at load.
#include <array>

#include "machine/interrupts.h"
#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<std::array<InterruptHandler, 256>> vectors;
}

std::array<InterruptHandler, 256>& InterruptVectors = *vectors;

}  // namespace vek
