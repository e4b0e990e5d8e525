// Time of day and date, as DOS gives them.
#pragma once

#include <cstdint>

namespace vek {

struct TimeOfDay {
  uint16_t Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

struct CalendarDate {
  uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
};

TimeOfDay GetTime();
CalendarDate GetDate();

}  // namespace vek
