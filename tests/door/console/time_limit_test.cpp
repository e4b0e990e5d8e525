#include "door/console/time_limit.h"

#include <ostream>

#include "tests/support/door_run.h"

namespace vek {

void PrintTo(const ElapsedSpan& s, std::ostream* out) {
  *out << s.Hours << " h " << s.Minutes << " min " << s.Seconds << " s";
}

namespace {

TEST(ElapsedTimeTest, FollowsTheRuleAcrossMidnightAndClockJumps) {
  const struct {
    const char* Case;
    ClockTime Now, Start;
    ElapsedSpan Expected;
  } kCases[] = {
      {"no time", {12, 0, 0}, {12, 0, 0}, {0, 0, 0}},
      {"seconds only", {12, 0, 59}, {12, 0, 0}, {0, 0, 59}},
      {"a whole minute", {12, 1, 0}, {12, 0, 0}, {0, 1, 0}},
      {"borrowing seconds", {13, 2, 5}, {12, 0, 30}, {1, 1, 35}},
      {"across midnight", {0, 10, 0}, {23, 50, 0}, {0, 20, 0}},
      {"midnight itself", {0, 0, 0}, {23, 59, 59}, {0, 0, 1}},
      // A clock set back in the same hour: no whole hours or minutes, negative seconds.
      {"set back ten minutes", {12, 20, 0}, {12, 30, 0}, {0, 0, -600}},
      // Set back past the start hour: taken for the next day.
      {"set back two hours", {10, 0, 0}, {12, 0, 0}, {22, 0, 0}},
      {"a day but a second", {23, 59, 59}, {0, 0, 0}, {23, 59, 59}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Case);
    EXPECT_EQ(ElapsedTime(c.Now, c.Start), c.Expected);
  }
}

class MinutesLeftTest : public DoorRunTest {};

TEST_F(MinutesLeftTest, CountsWholeMinutesFromTheStartAndTheSysopsAdjustment) {
  host.SetClock(1995, 3, 7, 23, 50, 0);
  Door.StartTime = ClockTime{23, 50, 0};
  Door.TimeAllowed = 30;
  EXPECT_EQ(MinutesLeft(), 30);
  host.Delay(59'999);
  EXPECT_EQ(MinutesLeft(), 30);  // hundredths are not counted
  host.SetClock(1995, 3, 8, 0, 10, 0);
  EXPECT_EQ(MinutesLeft(), 10);
  Door.TimeAdjust = -15;
  EXPECT_EQ(MinutesLeft(), -5);
}

}  // namespace
}  // namespace vek
