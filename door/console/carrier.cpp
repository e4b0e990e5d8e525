#include "door/console/carrier.h"

#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {

void CarrierLost() {
  CrtWriteLine();
  CrtWriteLine("Carrier Dropped, returning to BBS.");
  Halt(0);
}

}  // namespace vek
