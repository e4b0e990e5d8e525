// How the door tells the sysop of a fatal set-up error (a bad node configuration, a missing
// drop file): on the local screen only, since the caller's port is not open yet.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// A node check runs the door's readers to hear what they would tell the sysop: quiet, the
// message is only kept, with no bells and no pause.
struct SetupErrorState {
  bool Quiet = false;
  std::string Message;  // the last one shown or kept
};

extern SetupErrorState& SetupError;

// Bells, the message, bells and a pause to read it; the log of calls is told too.
void ShowError(std::string_view message);

}  // namespace vek
