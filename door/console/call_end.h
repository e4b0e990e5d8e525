// Whether the call must end, asked by waits that take no keys (another node's lock on a
// file), between their tries.
#pragma once

namespace vek {

// Ends the call here when it must end, as a prompt would have ended it.
void EndCallIfDue();

}  // namespace vek
