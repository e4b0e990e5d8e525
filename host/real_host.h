// The host of the real program: the real clock, waits that sleep in poll(), the sysop's
// terminal view and keys, the COM wires, the Linux file system.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string_view>

#include "host/caller_codec_wire.h"
#include "host/console_server.h"
#include "host/dos_file_system.h"
#include "host/fd_wire.h"
#include "host/host_options.h"
#include "host/idle_schedule.h"
#include "host/screen_log.h"
#include "host/terminal_view.h"
#include "machine/host.h"

namespace vek {

class RealHost final : public Host {
 public:
  explicit RealHost(const HostOptions& options);
  ~RealHost() override;
  RealHost(const RealHost&) = delete;
  RealHost& operator=(const RealHost&) = delete;

  // Starts the terminal view, unless there is no terminal to show it on or it is not wanted.
  void Start();
  // Sends what the wires still hold and puts their descriptors back; ends the view, puts
  // the terminal back and leaves the last screen on it.
  void Finish();
  // The program ended with exit_code: the sysop's consoles see its last screen and the code.
  void Ended(int exit_code);

  const HostOptions& Options() const { return options_; }
  // After Finish: the system log's line for the call the program served, if it served one;
  // a set-up error the sysop's view showed only for a moment also goes to standard error.
  void ReportCall(int exit_code);
  bool ViewRunning() const { return view_.Running(); }

  HostDateTime Now() override;
  uint64_t Milliseconds() override;
  void Delay(uint32_t milliseconds) override;
  void Idle() override;
  void WaitForWire(uint32_t at_most_milliseconds) override;
  void Poll() override;
  void Beep() override;
  DosFileSystem& Files() override { return files_; }
  // Opens the port's wire on first use, so that a port the door never asks for is never
  // touched. A wire that cannot be opened is reported on the local screen and has no carrier.
  ComWire* Wire(int port) override;
  bool WireGiven(int port) override { return options_.ComWires.contains(port); }
  // A port the command line did not wire takes the handle's descriptor, or stdio.
  void OfferHandle(int port, int32_t handle) override;
  // To the screen log while nobody sees the screen, and always with --screen-log.
  void LineShown(int row) override;
  void ScreenCleared() override;

 private:
  bool WantsView() const;
  // The terminal view and the sysop's consoles brought up to date.
  void RefreshViews();
  void StartViewOnce();
  void CheckStopRequest();
  // Ctrl-Break for the program, and no waiting for a far end at the end.
  void Stop(std::string_view cause);
  void CollectKeys();
  bool DeliverKeys();
  // Keys and wire bytes that have arrived, taken in; true when there were any.
  bool CollectInput();
  // False when the timeout passed and nothing happened.
  bool Wait(const timespec& timeout);
  bool AnyModemLines() const;
  bool PumpWires();
  void WaitForTransmitRoom();
  void CloseWires();
  // What the machine gets for port index i: the wire, or the wire seen through the
  // caller's telnet and character set.
  ComWire* CallersEnd(int i);
  // Where a line of the screen goes: the log file, standard error, or nowhere (-1).
  int ScreenLogTarget();

  HostOptions options_;
  TerminalView view_;
  ConsoleServer console_;
  PosixDosFileSystem files_;
  // Keys read from the terminal that the BIOS buffer had no room for yet.
  std::deque<uint16_t> pending_keys_;
  int64_t last_input_poll_ns_ = 0;
  int64_t last_view_ns_ = 0;
  int64_t delay_end_ns_ = 0;   // when the last pause ended
  int64_t delay_late_ns_ = 0;  // and how late
  IdleSchedule schedule_;
  // A stop was asked for: the end waits for no far end.
  bool stopped_ = false;
  bool started_ = false;
  time_t started_at_ = 0;
  int64_t started_ns_ = 0;
  bool view_ran_ = false;
  // The view starts at the first wait, once the drop file has said where the caller is.
  bool view_pending_ = false;
  static constexpr int kPorts = 4;
  std::array<std::unique_ptr<FdWire>, kPorts> wires_;
  std::array<std::unique_ptr<CallerCodecWire>, kPorts> codecs_;
  ScreenLog screen_log_;
  enum class StandardError { kUnknown, kFree, kCallers, kDiscarded };
  StandardError standard_error_ = StandardError::kUnknown;  // known again when the wiring changes
  // Finished lines not yet written: one write per screenful, and at every wait.
  // Ports whose wire is the sysop's terminal: its hang-up is the caller's.
  std::array<bool, kPorts> on_terminal_{};
  // A SIGHUP came: every wire, and every wire opened from now on, has lost its carrier.
  bool caller_hung_up_ = false;
  // The wires opened so far, for the turns of a busy loop to look at quickly.
  std::array<FdWire*, kPorts> open_wires_{};
  int open_wire_count_ = 0;
  int polls_since_clock_ = 0;
};

}  // namespace vek
