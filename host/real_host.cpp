#include "host/real_host.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "host/signals.h"
#include "machine/keyboard.h"
#include "machine/video.h"
#include "runtime/program.h"

namespace vek {
namespace {

constexpr int64_t kIdleWaitNs = 100'000'000;
constexpr int64_t kPollIntervalNs = 5'000'000;
constexpr uint16_t kCtrlBreakExitCode = 255;

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec FromNanoseconds(int64_t ns) {
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanoseconds(now);
}

// The same terminal device as fd, so that the caller's wire is never also the sysop's view.
bool SameDevice(int fd, const char* path) {
  struct stat a {};
  struct stat b {};
  return fstat(fd, &a) == 0 && stat(path, &b) == 0 && S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) &&
         a.st_rdev == b.st_rdev;
}

bool WireUsesTerminal(std::string_view wire) {
  if (wire == "stdio" || wire == "fd:0" || wire == "fd:1") return true;
  if (wire.starts_with("tty:")) {
    const std::string path(wire.substr(4));
    return SameDevice(STDIN_FILENO, path.c_str()) || SameDevice(STDOUT_FILENO, path.c_str());
  }
  return false;
}

}  // namespace

RealHost::RealHost(const HostOptions& options) : options_(options) {}

RealHost::~RealHost() {
  Finish();
}

bool RealHost::WantsView() const {
  if (options_.Headless || isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
  for (const auto& [port, wire] : options_.ComWires)
    if (WireUsesTerminal(wire)) return false;
  return true;
}

void RealHost::Start() {
  if (started_) return;
  started_ = true;
  InstallSignalHandlers();
  if (WantsView()) view_.Start();
  if (view_.Running()) view_.Refresh(Video);
  last_poll_ = FromNanoseconds(MonotonicNs());
}

void RealHost::Finish() {
  if (!started_) return;
  started_ = false;
  pending_keys_.clear();
  view_.Stop(Video);
}

HostDateTime RealHost::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  HostDateTime result;
  result.Year = static_cast<uint16_t>(local.tm_year + 1900);
  result.Month = static_cast<uint8_t>(local.tm_mon + 1);
  result.Day = static_cast<uint8_t>(local.tm_mday);
  result.DayOfWeek = static_cast<uint8_t>(local.tm_wday);
  result.Hour = static_cast<uint8_t>(local.tm_hour);
  result.Minute = static_cast<uint8_t>(local.tm_min);
  // A leap second is shown as the last second of its minute, as DOS has no 60.
  result.Second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  result.Hundredths = static_cast<uint8_t>(now.tv_nsec / 10'000'000);
  return result;
}

// Ctrl-C, a kill or a hang-up ends the program as Ctrl-Break did, so that its exit
// procedures run and Finish puts the terminal back.
void RealHost::CheckStopRequest() {
  if (TakeStopRequest()) Halt(kCtrlBreakExitCode);
}

bool RealHost::DeliverKeys() {
  bool delivered = false;
  while (!pending_keys_.empty() && Keyboard.Push(pending_keys_.front())) {
    pending_keys_.pop_front();
    delivered = true;
  }
  return delivered;
}

void RealHost::CollectKeys() {
  for (const uint16_t key : view_.ReadKeys()) pending_keys_.push_back(key);
}

// Sleeps until timeout passes, a key arrives or a signal comes.
void RealHost::Wait(const timespec& timeout) {
  if (!view_.Running()) {
    ppoll(nullptr, 0, &timeout, nullptr);
    return;
  }
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  if (ppoll(&terminal, 1, &timeout, nullptr) > 0 &&
      (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The terminal is gone: nothing more can be shown or typed there.
    view_.Stop(Video);
  }
}

void RealHost::Idle() {
  CheckStopRequest();
  view_.Refresh(Video);
  CollectKeys();
  if (!DeliverKeys()) {
    Wait(FromNanoseconds(kIdleWaitNs));
    CheckStopRequest();
    CollectKeys();
    DeliverKeys();
  }
  last_poll_ = FromNanoseconds(MonotonicNs());
}

void RealHost::Poll() {
  CheckStopRequest();
  if (!pending_keys_.empty()) DeliverKeys();
  // Called in every turn of a busy loop: the coarse clock is a plain memory read, and the
  // terminal is looked at only every few milliseconds.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  if (Nanoseconds(now) - Nanoseconds(last_poll_) < kPollIntervalNs) return;
  last_poll_ = now;
  CollectKeys();
  DeliverKeys();
  view_.Refresh(Video);
}

void RealHost::Delay(uint32_t milliseconds) {
  const int64_t deadline = MonotonicNs() + static_cast<int64_t>(milliseconds) * 1'000'000;
  for (;;) {
    CheckStopRequest();
    view_.Refresh(Video);
    CollectKeys();
    DeliverKeys();
    const int64_t left = deadline - MonotonicNs();
    if (left <= 0) break;
    Wait(FromNanoseconds(left));
  }
  last_poll_ = FromNanoseconds(MonotonicNs());
}

void RealHost::Beep() {
  view_.Beep();
}

}  // namespace vek
