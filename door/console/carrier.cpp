#include "door/console/carrier.h"

#include "machine/call_record.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {

void CarrierLost() {
  CrtWriteLine();
  CrtWriteLine("Carrier Dropped, returning to BBS.");
  CallEnds("carrier lost");
  Halt(0);
}

}  // namespace vek
