#include "host/idle_schedule.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

using Wait = IdleSchedule::Wait;

// The waits of a door's key wait loop: an idle call every 100 passes and, with the status
// line, a look at the clock on the first pass and every 1001 passes after it. One letter per
// idle call: '-' no wait, 't' until the next tenth, 'S' until the next second.
std::string WaitLoop(IdleSchedule& schedule, int passes, bool status_line) {
  std::string waits;
  int count = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (count % 100 == 99) {
      const Wait wait = schedule.NextIdle();
      waits += wait == Wait::None ? '-' : (wait == Wait::UntilNextTenth ? 't' : 'S');
    }
    ++count;
    if (status_line && count == 1) schedule.ClockRead();
    if (count > 1000) count = 0;
  }
  return waits;
}

// Once the door's rhythm is known, one wait a second: the status line's look at the clock
// comes right after the second it waited for, so it ticks every second on one wake-up.
TEST(IdleScheduleTest, TheStatusLineLoopWaitsOnceASecondRightBeforeItsLook) {
  IdleSchedule schedule;
  EXPECT_EQ(WaitLoop(schedule, 1001, true), "-Stttttttt");  // the rhythm not yet known
  EXPECT_EQ(WaitLoop(schedule, 3003, true), "S---------S---------S---------");
}

// Nothing tells when such a door will look, so it is woken ten times a second at most.
TEST(IdleScheduleTest, ADoorThatDoesNotLookAtTheClockWaitsATenthAtATime) {
  IdleSchedule schedule;
  EXPECT_EQ(WaitLoop(schedule, 500, false), "-tttt");
}

// A pause or input gives the time back already: the next idle call does not wait, and the
// rhythm starts again from the door's next look.
TEST(IdleScheduleTest, InputOrAPauseMeansTheNextIdleCallDoesNotWait) {
  IdleSchedule schedule;
  WaitLoop(schedule, 2002, true);
  schedule.Busy();
  EXPECT_EQ(schedule.NextIdle(), Wait::None);
  // No look since the input: the status line must show it within a second, so a tenth.
  EXPECT_EQ(schedule.NextIdle(), Wait::UntilNextTenth);
  schedule.ClockRead();
  schedule.Busy();
  EXPECT_EQ(schedule.NextIdle(), Wait::None);
  EXPECT_EQ(schedule.NextIdle(), Wait::UntilNextSecond) << "the look is still to be waited for";
  EXPECT_EQ(schedule.NextIdle(), Wait::None);
}

}  // namespace
}  // namespace vek
