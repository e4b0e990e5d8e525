// A VT-style caller's terminal (--vt): Debian's telnet in xterm or tmux clears the screen on
// ESC [2J but leaves the cursor where it was, where an ANSI-BBS terminal homes it. Each clear
// screen the door sends is followed by a cursor home (ESC [H); nothing else changes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek {

class VtHome {
 public:
  // Appends the door's bytes to out, each ESC [2J followed by ESC [H, across calls too.
  void ToCaller(std::span<const uint8_t> bytes, std::string& out);

 private:
  size_t matched_ = 0;  // how much of ESC [2J the bytes so far end with
};

}  // namespace vek
