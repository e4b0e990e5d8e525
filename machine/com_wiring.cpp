#include "machine/com_wiring.h"

#include "machine/host.h"

namespace vek {

bool ComWireGiven(int port) {
  return TheHost().WireGiven(port);
}

bool ComWireCheck(int port, std::string& what) {
  return TheHost().CheckWire(port, what);
}

void ComOfferHandle(int port, int32_t handle) {
  TheHost().OfferHandle(port, handle);
}

}  // namespace vek
