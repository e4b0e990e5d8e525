#include "host/idle_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using Wait = IdleSchedule::Wait;

// The waits of a door's key wait loop: an idle call every 100 passes and, with the status
// line, a look at the clock on the first pass and every look_every passes after it (0: no
// status line). One letter per idle call: '-' no wait, 't' until the next tenth, 'S' until the
// next second.
std::string WaitLoop(IdleSchedule& schedule, int passes, int look_every) {
  std::string waits;
  int count = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (count % 100 == 99) {
      const Wait wait = schedule.NextIdle();
      waits += wait == Wait::None ? '-' : (wait == Wait::UntilNextTenth ? 't' : 'S');
    }
    ++count;
    if (look_every == 0) continue;
    if (count == 1) schedule.ClockRead();
    if (count == look_every) count = 0;
  }
  return waits;
}

// Once the door's rhythm is known, one wait a second: the status line's look at the clock
// comes right after the second it waited for, so it ticks every second on one wake-up. A
// look later than the rhythm said is waited for a tenth at a time; the wait for the second
// comes at the first idle call after a look, late or early, and the new rhythm holds from
// there. A door that does not look at the clock gives no rhythm: it is woken ten times a
// second at most.
TEST(IdleScheduleTest, TheStatusLineLoopWaitsOnceASecondRightBeforeItsLook) {
  struct Phase {
    int passes, look_every;
    const char* waits;
  };
  struct Case {
    const char* what;
    std::vector<Phase> phases;
  };
  const Case cases[] = {
      {"a look every 1001 passes",
       {{1001, 1001, "-Stttttttt"},  // the rhythm not yet known
        {3003, 1001, "S---------S---------S---------"}}},
      {"the look comes late",
       {{2002, 1001, "-SttttttttS---------"}, {2402, 1201, "S---------ttS-----------"}}},
      {"the look comes early",
       {{2002, 1001, "-SttttttttS---------"}, {1602, 801, "S-------S-------"}}},
      {"no look at the clock", {{500, 0, "-tttt"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IdleSchedule schedule;
    for (const Phase& phase : c.phases)
      EXPECT_EQ(WaitLoop(schedule, phase.passes, phase.look_every), phase.waits);
  }
}

// A pause or input gives the time back already: the next idle call does not wait, and the
// rhythm starts again from the door's next look.
TEST(IdleScheduleTest, InputOrAPauseMeansTheNextIdleCallDoesNotWait) {
  IdleSchedule schedule;
  WaitLoop(schedule, 2002, 1001);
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
