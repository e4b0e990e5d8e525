// The program's signals. A request to stop (SIGINT, SIGTERM, SIGQUIT) and the caller's hang-up
// (SIGHUP) are only noted here; the host gives the program Ctrl-Break or a lost carrier at its
// next wait. A crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) puts the sysop's terminal back before the program dies.
#pragma once

#include <csignal>
#include <string_view>

struct termios;

namespace vek {

// Installs the handlers; SIGPIPE and SIGXFSZ are ignored, SIGWINCH left alone. Call before
// the terminal view starts, so that curses keeps its hands off the stop signals.
void InstallSignalHandlers();

// True when a stop request or a hang-up may have arrived since the last look: a plain read,
// cheap enough for every turn of a busy loop. Looking clears it; take the requests then.
extern volatile std::sig_atomic_t SignalArrived;
inline bool LookForSignals() {
  if (SignalArrived == 0) return false;
  SignalArrived = 0;
  return true;
}

// The number of the stop signal that arrived, once, or 0; taking it clears it.
int TakeStopRequest();
// "SIGTERM" and the like, for the logs.
std::string_view SignalName(int number);

// True once for each SIGHUP that arrived: the caller hung up. Taking it clears it.
bool TakeHangUp();

// What a crash or an exit without Finish writes to put the terminal back: the terminal mode
// to set on fd, and the control sequence that ends the full-screen mode.
void SetTerminalRestore(int fd, const termios& mode, std::string_view reset_sequence);
void ClearTerminalRestore();

// Puts the terminal back now, if a restore is set; safe inside a signal handler.
void RestoreTerminalNow();

}  // namespace vek
