// A log of the local screen for a door nobody watches (headless, or the caller on the
// program's own terminal): each line the screen shows, as a UTF-8 text line, appended to a
// file (--screen-log=PATH) or written to standard error, so that a start-up error, a lost
// carrier or ERROR.LOG's report is seen somewhere.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "host/wire_address.h"

namespace vek {

class ScreenLog {
 public:
  ScreenLog() = default;
  ~ScreenLog();
  ScreenLog(const ScreenLog&) = delete;
  ScreenLog& operator=(const ScreenLog&) = delete;

  // Appends to the file from now on; false and why when it does not open.
  bool OpenFile(const std::string& path, std::string& reason);
  bool HasFile() const { return fd_ >= 0; }
  int FileDescriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// The text and a line end, in one write: lines of doors sharing a log never interleave, and
// a log that cannot take a line loses it, never the call.
void WriteLogLine(int fd, std::string_view line);

// Whether standard error is one of the caller's wires (a BBS that hands the caller over on
// all three of stdin, stdout and stderr): the caller must never read the sysop's log.
bool StandardErrorIsAWire(const std::map<int, WireAddress>& wires);

}  // namespace vek
