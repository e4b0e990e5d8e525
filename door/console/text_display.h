// Text files shown to the caller and on the local screen, with a page prompt, a pause key
// and two abort keys.
#pragma once

#include <string_view>

namespace vek {

void ShowTextFile(std::string_view name);
bool TextFileExists(std::string_view name);

}  // namespace vek
