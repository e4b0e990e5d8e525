// What the run time asks of a directory without opening a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// A directory search for the name with any attribute.
bool FileExists(std::string_view name);

// The entry's attributes (dos_attribute): 0, or the DOS error 2 or 3.
uint16_t FileAttributes(std::string_view name, uint8_t& attributes);

// A line on why the name cannot work on this machine for a cause DOS did not have (a drive no
// directory stands for); empty for every other name.
std::string FileNameNote(std::string_view name);

// Deletes what replacements of the file that never took its place (their program was
// killed) left beside it, once they have not changed for a while: one still being written
// is left alone.
void DeleteLeftovers(std::string_view name);

}  // namespace vek
