#include "door/base/door_context.h"

#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<DoorContext> door_context;
}

DoorContext& Door = *door_context;

}  // namespace vek
