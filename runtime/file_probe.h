// What a check asks of a file without changing it: whether it opens, and its lock is free,
// now.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/dos_files.h"

namespace vek {

// Opens the file as asked and, when it is to be written, takes its lock once and lets go of
// it at once, as a store would begin; closes it. 0, or the DOS error of the first step that
// failed (33 while another program holds the lock, 1 where the file system has no locks).
uint16_t ProbeFile(std::string_view name, DosAccess access);

}  // namespace vek
