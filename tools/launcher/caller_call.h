// One caller's call, in a process of its own: the drop file, the door, the line between them,
// and the hang-up.
#pragma once

#include "tools/launcher/launcher_options.h"

namespace launcher {

// Serves the caller on socket as node; gives the door's exit code, 128 + the signal that ended
// it, or 255 when it could not start.
int CallServe(const LauncherOptions& options, int node, int socket);

}  // namespace launcher
