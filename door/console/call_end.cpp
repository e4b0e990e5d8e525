#include "door/console/call_end.h"

#include "door/base/door_context.h"
#include "door/comm/port.h"
#include "door/console/carrier.h"
#include "door/console/status_line.h"

namespace vek {

void EndCallIfDue() {
  if (!Door.LocalMode && !CommCarrier()) CarrierLost();
  // The time limit, as the key wait watches it: only while the status line is on.
  if (Door.StatusLineEnabled) UpdateStatusLine();
}

}  // namespace vek
