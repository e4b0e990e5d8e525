#include "host/real_host.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "host/call_log.h"
#include "host/handle_wire.h"
#include "host/signals.h"
#include "machine/call_record.h"
#include "machine/interrupts.h"
#include "machine/keyboard.h"
#include "machine/video.h"

namespace vek {
namespace {

// An idle call's wait ends a little past the tenth or the second it waits for, so that the
// clock the door reads next has moved on.
constexpr int64_t kTenthNs = 100'000'000;
constexpr int64_t kSecondNs = 1'000'000'000;
constexpr int64_t kTickMarginNs = 1'000'000;
// A busy loop looks for input no more often than this, and redraws the view less often.
constexpr int64_t kInputPollIntervalNs = 1'000'000;
constexpr int kPollsPerClockLook = 32;
constexpr int64_t kViewIntervalNs = 5'000'000;
// How late the kernel may wake a pause or a wait: a pause of 2 ms takes 2 ms.
constexpr unsigned long kTimerSlackNs = 1'000;
// A pause that starts this soon after the last one ended follows it.
constexpr int64_t kBackToBackNs = 1'000'000;
// The wait in Poll while the door spins on a full transmitter.
constexpr int64_t kTransmitRoomWaitNs = 1'000'000;
// What the wires still hold when the program ends goes out while the far end takes it.
constexpr int kDrainStallMs = 2'000;
constexpr int kDrainLimitMs = 30'000;
// The local screen's text window: the lines a listing's page fills.

// A BBS that throws the door's standard error away: no line needs building for it.
bool StandardErrorIsTheNullDevice() {
  struct stat error_output {};
  struct stat null_device {};
  return fstat(STDERR_FILENO, &error_output) == 0 && stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(error_output.st_mode) && error_output.st_rdev == null_device.st_rdev;
}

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

// Called in every turn of a busy loop: the coarse clock is a plain memory read.
int64_t CoarseMonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return Nanoseconds(now);
}

// From now to just past the next multiple of `period` of the time of day, which the program's
// clock reads.
timespec UntilNext(int64_t period) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t ns = Nanoseconds(now);
  return FromNanoseconds((ns / period + 1) * period + kTickMarginNs - ns);
}

// Whether a descriptor or a path names the terminal the sysop's view would use, so that the
// caller's wire is never also the view.
bool IsStdioDevice(const struct stat& device) {
  if (!S_ISCHR(device.st_mode)) return false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat terminal {};
    if (fstat(fd, &terminal) == 0 && S_ISCHR(terminal.st_mode) &&
        terminal.st_rdev == device.st_rdev)
      return true;
  }
  return false;
}

bool WireUsesTerminal(const WireAddress& wire) {
  struct stat device {};
  switch (wire.Kind) {
    case WireKind::Stdio:
      return true;
    case WireKind::Descriptor:
      return wire.Descriptor == STDIN_FILENO || wire.Descriptor == STDOUT_FILENO ||
             (fstat(wire.Descriptor, &device) == 0 && IsStdioDevice(device));
    case WireKind::Tty:
      return stat(wire.Path.c_str(), &device) == 0 && IsStdioDevice(device);
    default:
      return false;
  }
}

}  // namespace

RealHost::RealHost(const HostOptions& options) : options_(options) {
  for (const auto& [letter, directory] : options_.Drives) files_.MapDrive(letter, directory);
  for (const auto& [port, wire] : options_.ComWires)
    if (port >= 1 && port <= kPorts) on_terminal_[port - 1] = WireUsesTerminal(wire);
  std::string reason;
  if (!options_.ScreenLog.empty() && !screen_log_.OpenFile(options_.ScreenLog, reason)) {
    // The log was asked for: it goes where it can.
    WriteLogLine(STDERR_FILENO, "vekbbs: --screen-log=" + options_.ScreenLog + ": " + reason);
  }
}

RealHost::~RealHost() {
  Finish();
}

bool RealHost::WantsView() const {
  if (options_.Headless || isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
  for (const bool on_terminal : on_terminal_)
    if (on_terminal) return false;
  return true;
}

void RealHost::Start() {
  if (started_) return;
  started_ = true;
  InstallSignalHandlers();
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
  started_at_ = time(nullptr);
  started_ns_ = MonotonicNs();
  std::string note;
  console_.Open(options_, note);
  if (const int log = ScreenLogTarget(); !note.empty() && log >= 0) WriteLogLine(log, note);
  view_pending_ = true;
  last_input_poll_ns_ = last_view_ns_ = MonotonicNs();
}

void RealHost::StartViewOnce() {
  if (!view_pending_) return;
  view_pending_ = false;
  if (WantsView()) view_.Start();
  view_ran_ = view_.Running();
  if (view_.Running()) view_.Refresh(Video);
}

void RealHost::Ended(int exit_code) {
  console_.End(Video, exit_code);
}

void RealHost::RefreshViews() {
  view_.Refresh(Video);
  console_.Refresh(Video);
}

void RealHost::Finish() {
  console_.Close();
  screen_log_.Flush();
  CloseWires();
  if (!started_) return;
  started_ = false;
  pending_keys_.clear();
  StartViewOnce();  // a program that never waited still leaves its last screen
  view_.Stop(Video);
}

void RealHost::ReportCall(int exit_code) {
  if (!Call.Open) return;  // the install program, or a door that never began
  if (view_ran_ && !screen_log_.HasFile() && Call.Ending.starts_with(kSetUpErrorEnding))
    WriteLogLine(STDERR_FILENO, "vekbbs: " + Call.Ending);
  int facility = 0;
  bool off = false;
  if (!SyslogFacilityNamed(options_.Syslog, facility, off) || off) return;
  CallFacts facts;
  facts.Record = Call;
  for (const auto& [port, wire] : options_.ComWires) facts.Wires[port] = wire.Text;
  facts.Started = started_at_;
  facts.Seconds = static_cast<double>(MonotonicNs() - started_ns_) / 1e9;
  facts.ExitCode = exit_code;
  SendCallLog(facility, facts);
}

HostDateTime RealHost::Now() {
  schedule_.ClockRead();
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

// Ctrl-C or a kill is Ctrl-Break to the program, whose run time ends it: its exit procedures
// run and Finish puts the terminal back. A SIGHUP is the caller hanging up, on whatever wire:
// a lost carrier, which the door handles itself.
void RealHost::CheckStopRequest() {
  if (!LookForSignals()) return;
  if (const int number = TakeStopRequest(); number != 0) Stop(SignalName(number));
  if (!TakeHangUp()) return;
  caller_hung_up_ = true;
  for (const auto& wire : wires_)
    if (wire != nullptr) wire->HangUp();
  // With no line at all there is no carrier to lose: the program is told as of any stop.
  if (open_wire_count_ == 0 && options_.ComWires.empty()) Stop(SignalName(SIGHUP));
}

void RealHost::Stop(std::string_view cause) {
  stopped_ = true;
  CtrlBreak(cause);
}

bool RealHost::DeliverKeys() {
  bool delivered = false;
  while (!pending_keys_.empty() && Keyboard.Push(pending_keys_.front())) {
    pending_keys_.pop_front();
    delivered = true;
  }
  if (delivered) schedule_.Busy();
  return delivered;
}

bool RealHost::CollectInput() {
  CollectKeys();
  bool arrived = DeliverKeys();
  if (PumpWires()) arrived = true;
  if (arrived) schedule_.Busy();
  return arrived;
}

void RealHost::CollectKeys() {
  for (const uint16_t key : view_.ReadKeys()) pending_keys_.push_back(key);
  console_.Service(Video, pending_keys_);
}

// Sleeps until timeout passes, a key or a byte arrives, a wire can take what waits for it,
// or a signal comes.
bool RealHost::Wait(const timespec& timeout) {
  pollfd fds[1 + kPorts * FdWire::kMaxPollFds + ConsoleServer::kMaxPollFds];
  size_t count = 0;
  const bool watch_terminal = view_.Running();
  if (watch_terminal) fds[count++] = pollfd{STDIN_FILENO, POLLIN, 0};
  size_t first[kPorts] = {};
  size_t used[kPorts] = {};
  for (int i = 0; i < kPorts; ++i) {
    first[i] = count;
    used[i] = wires_[i] != nullptr ? wires_[i]->PollFds(fds + count) : 0;
    count += used[i];
  }
  const size_t console_first = count;
  const size_t console_used = console_.PollFds(fds + count, pending_keys_.size());
  count += console_used;
  const int ready = ppoll(count > 0 ? fds : nullptr, count, &timeout, nullptr);
  console_.TakePollResult(fds + console_first, console_used);
  // A signal broke the wait (a stop, a resized terminal): something may have happened.
  if (ready < 0) return true;
  if (ready == 0) return false;
  if (watch_terminal && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The terminal is gone: nothing more can be shown or typed there.
    view_.Stop(Video);
  }
  for (int i = 0; i < kPorts; ++i)
    if (used[i] > 0) wires_[i]->TakePollResult(fds + first[i], used[i]);
  return true;
}

bool RealHost::AnyModemLines() const {
  return std::ranges::any_of(
      wires_, [](const auto& wire) { return wire != nullptr && wire->HasModemLines(); });
}

bool RealHost::PumpWires() {
  bool arrived = false;
  for (const auto& wire : wires_)
    if (wire != nullptr && wire->Pump()) arrived = true;
  return arrived;
}

// The one wait in Poll. A door whose transmitter is busy spins on its status bit, calling
// Poll at each turn; while a wire's buffer is full, each turn sleeps until that wire can take
// more, for a millisecond at most, so the spin costs no CPU and still sees the carrier drop.
void RealHost::WaitForTransmitRoom() {
  pollfd fds[kPorts * FdWire::kMaxPollFds];
  size_t count = 0;
  size_t first[kPorts] = {};
  size_t used[kPorts] = {};
  for (int i = 0; i < kPorts; ++i) {
    first[i] = count;
    FdWire* wire = wires_[i].get();
    if (wire == nullptr || !wire->TakeTransmitRefused()) continue;
    wire->Pump();
    if (wire->TransmitRoom() > 0) continue;
    used[i] = wire->PollFds(fds + count);
    count += used[i];
  }
  if (count == 0) return;
  const timespec timeout = FromNanoseconds(kTransmitRoomWaitNs);
  if (ppoll(fds, count, &timeout, nullptr) <= 0) return;
  for (int i = 0; i < kPorts; ++i) {
    if (used[i] == 0) continue;
    wires_[i]->TakePollResult(fds + first[i], used[i]);
    wires_[i]->Pump();
  }
}

ComWire* RealHost::Wire(int port) {
  if (port < 1 || port > kPorts) return nullptr;
  std::unique_ptr<FdWire>& wire = wires_[port - 1];
  if (wire != nullptr) return CallersEnd(port - 1);
  const auto configured = options_.ComWires.find(port);
  const WireAddress address =
      configured != options_.ComWires.end() ? configured->second : DefaultComWire(port);
  std::string reason;
  wire = FdWire::Open(address, reason);
  if (wire == nullptr) {
    WriteScreenLine("COM" + std::to_string(port) + ": cannot open " + address.Text + ": " + reason);
    wire = FdWire::WithoutFarEnd();
  }
  // The caller hung up before the door opened the line: it opens on a lost carrier.
  if (caller_hung_up_) wire->HangUp();
  if (on_terminal_[port - 1]) {
    // The sysop's terminal is raw now; a crash must not leave it so.
    int fd = -1;
    termios mode{};
    if (!view_.Running() && wire->OriginalTerminalMode(fd, mode)) SetTerminalRestore(fd, mode, "");
  }
  open_wires_[open_wire_count_++] = wire.get();
  if (options_.Telnet || options_.Utf8 || options_.Vt)
    codecs_[port - 1] =
        std::make_unique<CallerCodecWire>(*wire, options_.Telnet, options_.Utf8, options_.Vt);
  return CallersEnd(port - 1);
}

ComWire* RealHost::CallersEnd(int i) {
  if (codecs_[i] != nullptr) return codecs_[i].get();
  return wires_[i].get();
}

void RealHost::OfferHandle(int port, int32_t handle) {
  if (port < 1 || port > kPorts || options_.ComWires.contains(port) || wires_[port - 1] != nullptr)
    return;
  const WireAddress wire = WireForHandle(handle);
  options_.ComWires.emplace(port, wire);
  standard_error_ = StandardError::kUnknown;
  on_terminal_[port - 1] = WireUsesTerminal(wire);
}

void RealHost::CloseWires() {
  for (int i = 0; i < kPorts; ++i) {
    if (wires_[i] == nullptr) continue;
    if (codecs_[i] != nullptr) codecs_[i]->Flush();
    codecs_[i].reset();
    // After a stop, nothing waits for a far end that does not take what is left.
    if (stopped_) {
      wires_[i]->Drain(0, 0);
    } else {
      wires_[i]->Drain(kDrainStallMs, kDrainLimitMs);
    }
    int fd = -1;
    termios mode{};
    if (on_terminal_[i] && !view_.Running() && wires_[i]->OriginalTerminalMode(fd, mode))
      ClearTerminalRestore();
    wires_[i].reset();
  }
  open_wire_count_ = 0;
}

int RealHost::ScreenLogTarget() {
  if (screen_log_.HasFile()) return screen_log_.FileDescriptor();
  if (view_.Running() || WantsView()) return -1;  // the sysop sees the screen
  if (standard_error_ == StandardError::kUnknown) {
    standard_error_ = StandardErrorIsAWire(options_.ComWires) ? StandardError::kCallers
                      : StandardErrorIsTheNullDevice()        ? StandardError::kDiscarded
                                                              : StandardError::kFree;
  }
  return standard_error_ == StandardError::kFree ? STDERR_FILENO : -1;
}

void RealHost::LineShown(int row) {
  const int fd = ScreenLogTarget();
  if (fd >= 0) screen_log_.Log(fd, ScreenRowText(Video, row));
}

void RealHost::ScreenCleared() {
  screen_log_.NewScreen();
}

// The door gives its time back, by the rule of IdleSchedule. Whatever arrives while it waits
// wakes it, so it goes straight to the wait; after a wait that nothing woke only the modem
// lines, which wake nobody, are looked at.
void RealHost::Idle() {
  screen_log_.Flush();
  StartViewOnce();
  CheckStopRequest();
  // A door that waits at a prompt with no line open serves nobody on a line: the hang-up
  // that came ends it as a stop.
  if (caller_hung_up_ && open_wire_count_ == 0 && !stopped_) Stop(SignalName(SIGHUP));
  RefreshViews();
  const IdleSchedule::Wait wait = schedule_.NextIdle();
  if (wait == IdleSchedule::Wait::None) {
    CollectInput();
  } else if (Wait(UntilNext(wait == IdleSchedule::Wait::UntilNextTenth ? kTenthNs : kSecondNs)) ||
             AnyModemLines()) {
    CheckStopRequest();
    CollectInput();
  }
  last_input_poll_ns_ = MonotonicNs();
}

// Not the door's idle call, and not under its rule: the machine waits for what it asked.
void RealHost::WaitForWire(uint32_t at_most_milliseconds) {
  screen_log_.Flush();
  CheckStopRequest();
  RefreshViews();
  last_input_poll_ns_ = MonotonicNs();
  if (CollectInput()) return;
  // A wire that refused bytes and has room again now that it was pumped: no need to wait.
  bool room = false;
  for (int i = 0; i < open_wire_count_; ++i)
    if (open_wires_[i]->TakeTransmitRefused() && open_wires_[i]->TransmitRoom() > 0) room = true;
  if (room) return;
  if (Wait(FromNanoseconds(static_cast<int64_t>(at_most_milliseconds) * 1'000'000)) ||
      AnyModemLines()) {
    CheckStopRequest();
    CollectInput();
  }
}

void RealHost::Poll() {
  if (view_pending_) [[unlikely]]
    StartViewOnce();
  CheckStopRequest();
  if (!pending_keys_.empty()) DeliverKeys();
  // The door spins on a full transmitter: it waits for the wire, which is looked at now.
  for (int i = 0; i < open_wire_count_; ++i) {
    if (open_wires_[i]->TransmitRefused()) {
      WaitForTransmitRoom();
      break;
    }
  }
  // Even the coarse clock costs more than a turn of a loop: it is read every so many turns.
  if (++polls_since_clock_ < kPollsPerClockLook) return;
  polls_since_clock_ = 0;
  const int64_t now = CoarseMonotonicNs();
  if (now - last_input_poll_ns_ < kInputPollIntervalNs) return;
  last_input_poll_ns_ = now;
  CollectInput();
  if (now - last_view_ns_ < kViewIntervalNs) return;
  last_view_ns_ = now;
  RefreshViews();
}

// Pauses one after another (a loop that polls and pauses) keep to the clock: how late the
// kernel woke one pause is taken off the next.
void RealHost::Delay(uint32_t milliseconds) {
  screen_log_.Flush();
  StartViewOnce();
  schedule_.Busy();
  const int64_t start = MonotonicNs();
  const int64_t length = static_cast<int64_t>(milliseconds) * 1'000'000;
  const bool back_to_back = start - delay_end_ns_ < kBackToBackNs;
  const int64_t deadline = start + length - (back_to_back ? std::min(delay_late_ns_, length) : 0);
  int64_t now = start;
  for (;;) {
    CheckStopRequest();
    RefreshViews();
    CollectInput();
    now = MonotonicNs();
    if (now >= deadline) break;
    Wait(FromNanoseconds(deadline - now));
  }
  delay_late_ns_ = now - deadline;
  delay_end_ns_ = last_input_poll_ns_ = now;
}

uint64_t RealHost::Milliseconds() {
  return static_cast<uint64_t>(MonotonicNs() / 1'000'000);
}

void RealHost::Beep() {
  view_.Beep();
}

}  // namespace vek
