// The host of a Linux tool that works on the door's files beside the door: the real clock,
// pauses that sleep, the Linux file system with the DOS name rules and drive letters. It has
// no screen, no keyboard and no wires.
#pragma once

#include <map>
#include <string>

#include "host/dos_file_system.h"
#include "machine/host.h"

namespace vek {

class ToolHost final : public Host {
 public:
  explicit ToolHost(const std::map<char, std::string>& drives);

  HostDateTime Now() override;
  uint64_t Milliseconds() override;
  void Delay(uint32_t milliseconds) override;
  void Idle() override {}
  void WaitForWire(uint32_t /*at_most_milliseconds*/) override {}
  void Poll() override {}
  void Beep() override {}
  DosFileSystem& Files() override { return files_; }

 private:
  PosixDosFileSystem files_;
};

}  // namespace vek
