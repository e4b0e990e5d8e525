// What the install program tells the sysop when one of its files cannot be read or written.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/file_error_reason.h"

namespace vek {

// In the current window: the file was not written and why; waits for a key.
void ShowNotWritten(std::string_view file_name, uint16_t error);

}  // namespace vek
