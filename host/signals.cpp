#include "host/signals.h"

#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vek {
namespace {

volatile std::sig_atomic_t stop_requested = 0;  // the stop signal's number, 0 for none
volatile std::sig_atomic_t hang_up_seen = 0;

// Written only while disarmed, read by the handlers while armed.
struct TerminalRestore {
  int Fd = -1;
  struct termios Mode {};
  char Sequence[512] = {};
  size_t SequenceLength = 0;
};
TerminalRestore restore;
volatile std::sig_atomic_t restore_armed = 0;

// A stack overflow is a crash too; its handler needs a stack of its own. It is mapped, not
// static: a thread's alternate stack is unmapped with the thread by some run times
// (AddressSanitizer's), which the door's own tests and benchmarks run it in.
constexpr size_t kAlternateStackSize = 64 * 1024;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A BBS sends its door SIGHUP when the caller hangs up, often before the door's line shows
// it: on every wire it is the caller's hang-up, never a request to stop.
void OnStop(int number) {
  if (number == SIGHUP) {
    hang_up_seen = 1;
  } else {
    stop_requested = number;
  }
  SignalArrived = 1;
}

void OnFatal(int number) {
  RestoreTerminalNow();
  // The handler was reset to the default on entry; raising again ends the program as the
  // signal would have.
  raise(number);
}

void RestoreAtExit() {
  RestoreTerminalNow();
}

}  // namespace

volatile std::sig_atomic_t SignalArrived = 0;

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  void* const alternate_stack = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (alternate_stack != MAP_FAILED) {
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = kAlternateStackSize;
    sigaltstack(&stack, nullptr);
  }

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a stop request breaks the host out of its wait.
  action.sa_handler = OnStop;
  for (const int number : kStopSignals) sigaction(number, &action, nullptr);

  action.sa_handler = OnFatal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (const int number : kFatalSignals) sigaction(number, &action, nullptr);

  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  sigaction(SIGPIPE, &action, nullptr);
  // A file size limit (ulimit -f, a quota) must be a write error the program handles, as a
  // full disk is, not the end of it.
  sigaction(SIGXFSZ, &action, nullptr);

  std::atexit(RestoreAtExit);
}

int TakeStopRequest() {
  const int number = stop_requested;
  stop_requested = 0;
  return number;
}

std::string_view SignalName(int number) {
  switch (number) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

bool TakeHangUp() {
  if (hang_up_seen == 0) return false;
  hang_up_seen = 0;
  return true;
}

void SetTerminalRestore(int fd, const termios& mode, std::string_view reset_sequence) {
  restore_armed = 0;
  restore.Fd = fd;
  restore.Mode = mode;
  restore.SequenceLength = std::min(reset_sequence.size(), sizeof restore.Sequence);
  std::memcpy(restore.Sequence, reset_sequence.data(), restore.SequenceLength);
  restore_armed = 1;
}

void ClearTerminalRestore() {
  restore_armed = 0;
}

void RestoreTerminalNow() {
  if (restore_armed == 0) return;
  restore_armed = 0;
  const char* next = restore.Sequence;
  size_t left = restore.SequenceLength;
  while (left > 0) {
    const ssize_t written = write(restore.Fd, next, left);
    if (written <= 0) break;
    next += written;
    left -= static_cast<size_t>(written);
  }
  tcsetattr(restore.Fd, TCSANOW, &restore.Mode);
}

}  // namespace vek
