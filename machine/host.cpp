#include "machine/host.h"

#include <cstdio>
#include <cstdlib>

namespace vek {
namespace {
Host* attached = nullptr;
}

void AttachHost(Host* host) {
  attached = host;
}

Host& TheHost() {
  if (attached == nullptr) {
    std::fputs("vekbbs: no host attached to the machine\n", stderr);
    std::abort();
  }
  return *attached;
}

}  // namespace vek
