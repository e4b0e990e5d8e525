// What the run time asks of a directory without opening a file.
#pragma once

#include <string_view>

namespace vek {

// A directory search for the name with any attribute.
bool FileExists(std::string_view name);

// Deletes what replacements of the file that never took its place (their program was
// killed) left beside it, once they have not changed for a while: one still being written
// is left alone.
void DeleteLeftovers(std::string_view name);

}  // namespace vek
