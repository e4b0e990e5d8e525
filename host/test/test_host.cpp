#include "host/test/test_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "machine/interrupts.h"
#include "machine/keyboard.h"
#include "machine/video.h"

namespace vek {
namespace {

int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  const std::chrono::sys_days days{std::chrono::year{year} / std::chrono::month{month} /
                                   std::chrono::day{day}};
  return days.time_since_epoch().count();
}

}  // namespace

TestHost::TestHost() {
  SetClock(1995, 3, 7, 12, 0, 0);
  AttachHost(this);
}

TestHost::~TestHost() {
  AttachHost(nullptr);
}

void TestHost::SetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                        uint8_t second) {
  start_seconds_ = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  elapsed_us_ = 0;
}

HostDateTime TestHost::Now() {
  const int64_t total_ms = start_seconds_ * 1000 + static_cast<int64_t>(elapsed_us_ / 1000);
  const int64_t days = total_ms / 86400000;
  const int64_t ms_of_day = total_ms % 86400000;
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  HostDateTime now;
  now.Year = static_cast<uint16_t>(static_cast<int>(date.year()));
  now.Month = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
  now.Day = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
  now.DayOfWeek = static_cast<uint8_t>(
      std::chrono::weekday{std::chrono::sys_days{std::chrono::days{days}}}.c_encoding());
  now.Hour = static_cast<uint8_t>(ms_of_day / 3600000);
  now.Minute = static_cast<uint8_t>(ms_of_day / 60000 % 60);
  now.Second = static_cast<uint8_t>(ms_of_day / 1000 % 60);
  now.Hundredths = static_cast<uint8_t>(ms_of_day / 10 % 100);
  return now;
}

void TestHost::CheckStop() {
  if (elapsed_us_ < stop_at_us_) return;
  stop_at_us_ = UINT64_MAX;
  CtrlBreak();
}

void TestHost::Delay(uint32_t milliseconds) {
  elapsed_us_ += uint64_t{milliseconds} * 1000;
  if (RealMicrosecondsPerMillisecond > 0) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(uint64_t{RealMicrosecondsPerMillisecond} * milliseconds));
  }
  CheckStop();
}

void TestHost::Poll() {
  elapsed_us_ += kPollMicroseconds;
  CheckStop();
}

void TestHost::Idle() {
  ++IdleCalls;
  elapsed_us_ += kIdleMilliseconds * 1000;
  CheckStop();
  if (!script_.empty()) {
    idles_since_key_ = 0;
    ScriptEntry& next = script_.front();
    if (next.IdlesBefore > 0) {
      --next.IdlesBefore;
    } else if (Keyboard.Push(next.Key)) {
      script_.pop_front();
    }
    return;
  }
  if (++idles_since_key_ > StallLimit) {
    Stalled = true;
    idles_since_key_ = 0;
    CtrlBreak();
    // Only a program without a run time comes back: nothing would ever end it.
    std::fputs("test host: a stalled program ignored Ctrl-Break\n", stderr);
    std::abort();
  }
}

void TestHost::TypeKeys(std::string_view characters) {
  for (char c : characters) TypeKeyCode(KeyCode(0, static_cast<uint8_t>(c)));
}

void TestHost::TypeKeyCode(uint16_t bios_code) {
  script_.push_back(ScriptEntry{bios_code, pending_pause_});
  pending_pause_ = 0;
}

void TestHost::PressFunctionKey(int number) {
  TypeKeyCode(KeyCode(static_cast<uint8_t>(58 + number), 0));
}

void TestHost::PauseIdles(uint32_t idle_calls) {
  pending_pause_ += idle_calls;
}

std::string TestHost::ScreenRow(int row) const {
  std::string text;
  for (const VideoCell& cell : Video.Cells[row - 1]) text.push_back(static_cast<char>(cell.Char));
  return text;
}

std::string TestHost::ScreenRowTrimmed(int row) const {
  std::string text = ScreenRow(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string TestHost::ScreenText() const {
  std::string text;
  for (int row = 1; row <= VideoMemory::kRows; ++row) text += ScreenRowTrimmed(row) + "\n";
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

uint8_t TestHost::AttrAt(int column, int row) const {
  return Video.Cells[row - 1][column - 1].Attr;
}

uint8_t TestHost::CharAt(int column, int row) const {
  return Video.Cells[row - 1][column - 1].Char;
}

}  // namespace vek
