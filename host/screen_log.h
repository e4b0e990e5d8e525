// A log of the local screen for a door nobody watches (headless, or the caller on the
// program's own terminal): each line the screen shows, as a UTF-8 text line, appended to a
// file (--screen-log=PATH) or written to standard error, so that a start-up error, a lost
// carrier or ERROR.LOG's report is seen somewhere.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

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

  // A finished line of the screen, to fd: a line already logged since the screen was last
  // cleared is not logged again (a caller streaming keys redraws the same menu), and a call
  // logs at most kCallLimit bytes, then one line saying the rest was dropped. A listing
  // finishes a line every few dozen bytes, so the lines go out a screenful at a time.
  void Log(int fd, std::string_view line);
  // Writes what waits for its screenful: at every wait, so a log is never behind a door that
  // waits, and at the end.
  void Flush();
  // The screen was cleared: what follows is logged afresh.
  void NewScreen() { this_screen_.clear(); }

  static constexpr size_t kCallLimit = 1 << 20;
  static constexpr int kScreenfulLines = 24;

 private:
  int fd_ = -1;
  std::unordered_set<std::string> this_screen_;
  size_t logged_ = 0;  // bytes, this call
  bool full_ = false;
  std::string pending_;  // whole lines with their ends, for pending_fd_
  int pending_lines_ = 0;
  int pending_fd_ = -1;
};

// The text and a line end, in one write: lines of doors sharing a log never interleave, and
// a log that cannot take a line loses it, never the call.
void WriteLogLine(int fd, std::string_view line);

// Whether standard error is one of the caller's wires (a BBS that hands the caller over on
// all three of stdin, stdout and stderr): the caller must never read the sysop's log.
bool StandardErrorIsAWire(const std::map<int, WireAddress>& wires);

}  // namespace vek
