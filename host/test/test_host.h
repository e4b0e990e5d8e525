// The host of the tests: a virtual clock that pauses move on without sleeping, the sysop's
// keys scripted to arrive when the program waits, and direct reads of the screen.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dos_file_system.h"
#include "machine/host.h"

namespace vek {

class TestHost final : public Host {
 public:
  // Every idle call moves the clock on by this much, and every poll (a turn of a busy loop)
  // by a little.
  static constexpr uint32_t kIdleMilliseconds = 10;
  static constexpr uint32_t kPollMicroseconds = 10;
  // A program that keeps waiting with no scripted key left gets Ctrl-Break after
  // `StallLimit` idle calls, so a test never hangs; its run time ends it with this code.
  static constexpr uint16_t kStallExitCode = 255;

  TestHost();  // attaches itself to the machine; the clock reads 7 March 1995, 12:00:00
  ~TestHost() override;

  HostDateTime Now() override;
  uint64_t Milliseconds() override { return elapsed_us_ / 1000; }
  void Delay(uint32_t milliseconds) override;
  void Idle() override;
  // Counted as an idle call: the virtual clock moves on by the same step.
  void WaitForWire(uint32_t) override { Idle(); }
  void Poll() override;
  void Beep() override { ++Beeps; }
  DosFileSystem& Files() override { return files_override_ != nullptr ? *files_override_ : files_; }
  // Puts another file system (one that fails on purpose, say) in place of the real one.
  void UseFiles(DosFileSystem* files) { files_override_ = files; }
  PosixDosFileSystem& RealFiles() { return files_; }
  ComWire* Wire(int port) override { return port >= 1 && port <= 4 ? wires_[port - 1] : nullptr; }
  // Connects COM `port` (1..4) to a wire the test owns; nullptr takes it away again.
  void SetWire(int port, ComWire* wire) {
    if (port >= 1 && port <= 4) wires_[port - 1] = wire;
  }
  bool WireGiven(int port) override { return port >= 1 && port <= 4 && wires_given_[port - 1]; }
  void SetWireGiven(int port, bool given) {
    if (port >= 1 && port <= 4) wires_given_[port - 1] = given;
  }
  void OfferHandle(int port, int32_t handle) override { OfferedHandles.emplace_back(port, handle); }
  // Each port and handle a drop file offered, in order.
  std::vector<std::pair<int, int32_t>> OfferedHandles;

  void SetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                uint8_t second);
  uint64_t ElapsedMilliseconds() const { return elapsed_us_ / 1000; }

  // The sysop's keys: one arrives at each idle call while the keyboard buffer has room.
  void TypeKeys(std::string_view characters);
  void TypeKeyCode(uint16_t bios_code);
  void PressFunctionKey(int number);  // F1 .. F10
  // The next scripted key arrives only after this many further idle calls.
  void PauseIdles(uint32_t idle_calls);
  bool KeysPending() const { return !script_.empty(); }
  void ForgetKeys() { script_.clear(); }

  // A stop signal arrives once the clock has moved on this far: the program gets Ctrl-Break
  // at its next wait or turn of a busy loop.
  void StopAfter(uint64_t milliseconds) { stop_at_us_ = milliseconds * 1000; }

  // The screen, rows and columns 1-based.
  std::string ScreenRow(int row) const;         // all 80 characters
  std::string ScreenRowTrimmed(int row) const;  // without trailing blanks
  std::string ScreenText() const;  // trimmed rows joined by '\n', trailing empty rows dropped
  uint8_t AttrAt(int column, int row) const;
  uint8_t CharAt(int column, int row) const;

  int Beeps = 0;
  uint64_t IdleCalls = 0;
  // Real time that each millisecond of a pause takes as well, in microseconds: in tests of
  // several processes, another one must get on while this one waits.
  uint32_t RealMicrosecondsPerMillisecond = 0;
  bool Stalled = false;
  uint64_t StallLimit = 100000;

 private:
  void CheckStop();

  PosixDosFileSystem files_;
  DosFileSystem* files_override_ = nullptr;
  ComWire* wires_[4] = {};
  bool wires_given_[4] = {};
  struct ScriptEntry {
    uint16_t Key = 0;
    uint32_t IdlesBefore = 0;  // idle calls that pass before the key arrives
  };
  std::deque<ScriptEntry> script_;
  uint32_t pending_pause_ = 0;
  int64_t start_seconds_ = 0;  // seconds since 1970 of the clock's starting point, as civil time
  uint64_t elapsed_us_ = 0;
  uint64_t stop_at_us_ = UINT64_MAX;
  uint64_t idles_since_key_ = 0;
};

}  // namespace vek
