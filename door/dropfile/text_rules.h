// Case rules the drop-file readers and the start-up share.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// The letters a to z in upper case; every other byte unchanged.
std::string UpperCaseText(std::string_view text);

}  // namespace vek
