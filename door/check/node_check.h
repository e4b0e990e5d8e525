// vekbbs --check: the node looked over as the door would start it, without a caller. One
// line for each thing the door needs, "ok" or what is wrong and how to mend it, on the
// standard output; exit code 0 when all are ok, 1 otherwise. It changes nothing.
#pragma once

namespace vek {

void CheckNodeMain();

}  // namespace vek
