// Turns a freshly started program into a door run ready to talk to the caller.
#pragma once

#include <string_view>

namespace vek {

void DoorStartup(std::string_view config_file_name);

}  // namespace vek
