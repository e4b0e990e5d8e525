#include "host/tool_host.h"

#include <time.h>

#include <cerrno>

namespace vek {

ToolHost::ToolHost(const std::map<char, std::string>& drives) {
  for (const auto& [letter, directory] : drives) files_.MapDrive(letter, directory);
}

HostDateTime ToolHost::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  HostDateTime time;
  time.Year = static_cast<uint16_t>(local.tm_year + 1900);
  time.Month = static_cast<uint8_t>(local.tm_mon + 1);
  time.Day = static_cast<uint8_t>(local.tm_mday);
  time.DayOfWeek = static_cast<uint8_t>(local.tm_wday);
  time.Hour = static_cast<uint8_t>(local.tm_hour);
  time.Minute = static_cast<uint8_t>(local.tm_min);
  time.Second = static_cast<uint8_t>(local.tm_sec);
  time.Hundredths = static_cast<uint8_t>(now.tv_nsec / 10'000'000);
  return time;
}

uint64_t ToolHost::Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
}

void ToolHost::Delay(uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace vek
