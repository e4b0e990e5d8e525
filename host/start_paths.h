// The paths a BBS gives the door on its command line, checked before anything starts: the
// node directory the door runs in (--dir=DIR) and the drop file itself (--dropfile=PATH,
// the door's own option, which stays among its arguments).
#pragma once

#include <string>

#include "host/host_options.h"

namespace vek {

// Makes a relative drop file absolute against the directory the program started in, then
// enters the node directory. False, with one line saying what is missing, when the drop file
// is not a file or the directory cannot be entered.
bool PrepareStartPaths(HostOptions& options, std::string& error);

}  // namespace vek
