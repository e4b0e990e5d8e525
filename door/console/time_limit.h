// The caller's time: how long the door has run, and how many minutes are left of the time
// the BBS granted and the sysop adjusted.
#pragma once

#include <cstdint>

#include "door/base/door_context.h"

namespace vek {

struct ElapsedSpan {
  int16_t Hours = 0, Minutes = 0, Seconds = 0;
  bool operator==(const ElapsedSpan&) const = default;
};

// The time between two readings of the clock, across at most one midnight. A clock set back
// within the same hour gives negative seconds, as the rule falls out.
ElapsedSpan ElapsedTime(ClockTime now, ClockTime start);
// Elapsed since the door started, by the clock now.
ElapsedSpan ElapsedSinceStart();
// TimeAllowed - elapsed whole minutes + TimeAdjust.
int16_t MinutesLeft();

}  // namespace vek
