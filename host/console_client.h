// vekbbs --attach and --watch: the sysop's console of a door that runs elsewhere. It lists the
// running doors of this user, and attached shows the door's screen with the terminal view and
// sends the keys it decodes as the door's local keys.
#pragma once

#include "host/host_options.h"

namespace vek {

// Gives the door's exit code when the door ended while attached, 0 after a detach or a
// listing, 1 when there was nothing to attach to or the door refused.
int RunConsoleClient(const HostOptions& options);

}  // namespace vek
