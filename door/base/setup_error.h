// How the door tells the sysop of a fatal set-up error (a bad node configuration, a missing
// drop file): on the local screen only, since the caller's port is not open yet.
#pragma once

#include <string_view>

namespace vek {

// Bells, the message, bells and a pause to read it; the log of calls is told too.
void ShowError(std::string_view message);

}  // namespace vek
