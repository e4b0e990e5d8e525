#include "door/console/time_limit.h"

#include "runtime/dos_time.h"

namespace vek {
namespace {

constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;

int32_t SecondsOfDay(int32_t hour, int32_t minute, int32_t second) {
  return hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
}

}  // namespace

ElapsedSpan ElapsedTime(ClockTime now, ClockTime start) {
  // An hour smaller than the start's is the next day's.
  const int32_t now_hour = now.Hour < start.Hour ? now.Hour + 24 : now.Hour;
  int32_t difference = SecondsOfDay(now_hour, now.Minute, now.Second) -
                       SecondsOfDay(start.Hour, start.Minute, start.Second);
  ElapsedSpan span;
  if (difference >= kSecondsPerHour)
    span.Hours = static_cast<int16_t>(difference / kSecondsPerHour);
  difference -= span.Hours * kSecondsPerHour;
  if (difference >= kSecondsPerMinute)
    span.Minutes = static_cast<int16_t>(difference / kSecondsPerMinute);
  difference -= span.Minutes * kSecondsPerMinute;
  span.Seconds = static_cast<int16_t>(difference);
  return span;
}

ElapsedSpan ElapsedSinceStart() {
  const TimeOfDay now = GetTime();
  return ElapsedTime(ClockTime{now.Hour, now.Minute, now.Second}, Door.StartTime);
}

int16_t MinutesLeft() {
  const ElapsedSpan elapsed = ElapsedSinceStart();
  return static_cast<int16_t>(Door.TimeAllowed - (elapsed.Hours * 60 + elapsed.Minutes) +
                              Door.TimeAdjust);
}

}  // namespace vek
