// The door's own switches (/B /C /L /M /N /P /R /V /W), taken from the program's arguments,
// and the drop file a BBS names outright (--dropfile=PATH).
#pragma once

namespace vek {

void ParseCommandLine();

}  // namespace vek
