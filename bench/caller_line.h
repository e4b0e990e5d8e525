// What the comm benchmarks share: a socket pair whose far end the benchmark holds, and a
// thread's own CPU time. The remote caller's console is the tests' (OpenRemoteConsole).
#pragma once

#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "door/base/door_context.h"
#include "door/comm/port.h"
#include "tests/support/comm_line.h"

namespace vek {

// A connected stream socket pair: [0] for the door, [1] for the far end.
struct SocketPair {
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) fds[0] = fds[1] = -1;
  }
  ~SocketPair() {
    Close(0);
    Close(1);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  void Close(int i) {
    if (fds[i] >= 0) close(fds[i]);
    fds[i] = -1;
  }
  int fds[2] = {-1, -1};
};

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace vek
