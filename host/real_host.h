// The host of the real program: the real clock, waits that sleep in poll(), the sysop's
// terminal view and keys, the Linux file system.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>

#include "host/dos_file_system.h"
#include "host/host_options.h"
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
  // Ends the view, puts the terminal back and leaves the last screen on it.
  void Finish();

  const HostOptions& Options() const { return options_; }
  bool ViewRunning() const { return view_.Running(); }

  HostDateTime Now() override;
  void Delay(uint32_t milliseconds) override;
  void Idle() override;
  void Poll() override;
  void Beep() override;
  DosFileSystem& Files() override { return files_; }

 private:
  bool WantsView() const;
  void CheckStopRequest();
  void CollectKeys();
  bool DeliverKeys();
  void Wait(const timespec& timeout);

  HostOptions options_;
  TerminalView view_;
  PosixDosFileSystem files_;
  // Keys read from the terminal that the BIOS buffer had no room for yet.
  std::deque<uint16_t> pending_keys_;
  timespec last_poll_{};
  bool started_ = false;
};

}  // namespace vek
