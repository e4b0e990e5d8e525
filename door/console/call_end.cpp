#include "door/console/call_end.h"

#include "door/base/door_context.h"
#include "door/comm/port.h"
#include "door/console/carrier.h"

namespace vek {

void EndCallIfDue() {
  // The carrier; the time limit is the other reason a call ends, and belongs here too.
  if (!Door.LocalMode && !CommCarrier()) CarrierLost();
}

}  // namespace vek
