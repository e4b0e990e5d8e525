// The host of a node check: the node's files through the DOS file system, with its drive
// mappings, and the wires as facts only. It shows no screen, opens no wire and never waits:
// a check runs the door's readers and must change nothing.
#pragma once

#include <map>

#include "host/dos_file_system.h"
#include "host/host_options.h"
#include "machine/host.h"

namespace vek {

class CheckHost final : public Host {
 public:
  explicit CheckHost(const HostOptions& options);

  HostDateTime Now() override;
  uint64_t Milliseconds() override { return elapsed_ms_; }
  // Time passes without a wait: a reader's pause has nobody to wait for.
  void Delay(uint32_t milliseconds) override { elapsed_ms_ += milliseconds; }
  void Idle() override {}
  void WaitForWire(uint32_t) override {}
  void Poll() override {}
  void Beep() override {}
  DosFileSystem& Files() override { return files_; }
  bool WireGiven(int port) override { return wires_.contains(port); }
  // A drop file's handle wires a port that the command line left alone, as on the real host.
  void OfferHandle(int port, int32_t handle) override;
  bool CheckWire(int port, std::string& what) override;

 private:
  std::map<int, WireAddress> wires_;  // as given, and as drop files offered them
  std::map<int, bool> offered_;       // the ports a drop file's handle wired
  PosixDosFileSystem files_;
  uint64_t elapsed_ms_ = 0;
};

}  // namespace vek
