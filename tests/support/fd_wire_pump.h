// Driving a descriptor wire in tests as the host's idle wait does: pump, then wait for what
// the wire waits on.
#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>

#include "host/fd_wire.h"

namespace vek {

// Pumps the wire until done says so, waiting up to a millisecond between turns; gives whether
// done said so within the turns.
inline bool PumpUntil(FdWire& wire, const std::function<bool()>& done, int turns = 2000) {
  for (int turn = 0; turn < turns; ++turn) {
    wire.Pump();
    if (done()) return true;
    pollfd p[FdWire::kMaxPollFds];
    const size_t count = wire.PollFds(p);
    poll(p, count, 1);
    wire.TakePollResult(p, count);
  }
  return false;
}

}  // namespace vek
