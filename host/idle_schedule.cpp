#include "host/idle_schedule.h"

namespace vek {

void IdleSchedule::Busy() {
  busy_ = true;
  looked_since_busy_ = false;
  idles_left_without_wait_ = 0;
}

void IdleSchedule::ClockRead() {
  // The door's rhythm is learnt only from two looks with nothing else between them.
  if (looked_since_busy_ && idles_since_look_ > 0) idles_between_looks_ = idles_since_look_;
  idles_since_look_ = 0;
  looked_ = true;
  looked_since_busy_ = true;
}

IdleSchedule::Wait IdleSchedule::NextIdle() {
  ++idles_since_look_;
  if (busy_) {
    busy_ = false;
    return Wait::None;
  }
  if (looked_) {
    looked_ = false;
    idles_left_without_wait_ = idles_between_looks_ > 0 ? idles_between_looks_ - 1 : 0;
    return Wait::UntilNextSecond;
  }
  if (idles_left_without_wait_ > 0) {
    --idles_left_without_wait_;
    return Wait::None;
  }
  // Not yet known, or the door has not looked since it had something to do (a key, which the
  // status line must show within a second): a tenth at most.
  return Wait::UntilNextTenth;
}

}  // namespace vek
