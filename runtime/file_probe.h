// What a check asks of a file without changing it: what the name is, why it cannot be found,
// and whether the file opens and its lock is free now.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace vek {

// The entry's attributes (dos_attribute); 0, or the DOS error 2 or 3.
uint16_t FileAttributes(std::string_view name, uint8_t& attributes);

// A line on why the name cannot work on this machine for a cause DOS did not have (a drive no
// directory stands for); empty for every other name.
std::string FileNameNote(std::string_view name);

// Opens the file as asked and, when it is to be written, takes its lock once and lets go of
// it at once, as a store would begin; closes it. 0, or the DOS error of the first step that
// failed (33 while another program holds the lock, 1 where the file system has no locks).
uint16_t ProbeFile(std::string_view name, DosAccess access);

}  // namespace vek
