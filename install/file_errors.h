// What the install program tells the sysop when one of its files cannot be read or written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// The cause of a DOS file error, in a few words.
std::string FileErrorReason(uint16_t error);

// In the current window: the file was not written and why; waits for a key.
void ShowNotWritten(std::string_view file_name, uint16_t error);

}  // namespace vek
