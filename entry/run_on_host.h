// A program of the emulated PC run once on the real host: the host started for it and put
// back after it, however the program ends.
#pragma once

#include <functional>
#include <string>

#include "host/host_options.h"

namespace vek {

// Gives the program's exit code, or 255 when something outside the program failed; name is
// the program's, for that message.
int RunOnRealHost(const HostOptions& options, const std::function<void()>& body,
                  const std::string& name);

}  // namespace vek
