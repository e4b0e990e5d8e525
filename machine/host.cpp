#include "machine/host.h"

#include <cstdio>
#include <cstdlib>

namespace vek {

Host* AttachedHost = nullptr;

void AttachHost(Host* host) {
  AttachedHost = host;
}

void NoHostAttached() {
  std::fputs("vekbbs: no host attached to the machine\n", stderr);
  std::abort();
}

}  // namespace vek
