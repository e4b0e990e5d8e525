// The caller's line by a descriptor number a drop file gives, and what an inherited
// descriptor must be to serve as a line.
#pragma once

#include <cstdint>
#include <string>

#include "host/wire_address.h"

namespace vek {

// The wire for a handle the BBS names: fd:N for a descriptor open here (its socket, pty or
// tty), stdio for 0 and for a handle that is not open, which is the BBS's own and was never
// handed over: the caller is then on the door's standard input and output.
WireAddress WireForHandle(int32_t handle);

// A plain file or a directory is no line: reading one ends at once. False, and why, for those.
bool IsLineDescriptor(int fd, std::string& reason);

}  // namespace vek
