#include "machine/com_wiring.h"

#include "machine/host.h"

namespace vek {

bool ComWireGiven(int port) {
  return TheHost().WireGiven(port);
}

void ComOfferHandle(int port, int32_t handle) {
  TheHost().OfferHandle(port, handle);
}

}  // namespace vek
