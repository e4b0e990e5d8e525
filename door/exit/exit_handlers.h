// The two exit handlers every end of the door runs through: the first puts the hardware back,
// the second shows the exit text and reports abnormal ends in ERROR.LOG.
#pragma once

#include <string_view>

namespace vek {

void InstallDoorExitHandler();
void DoorExitHandler();
void StartupExitHandler();
// Lets everything still queued reach the caller, then releases the port.
void ClosePortAtExit();

// A directory search for the name with any attribute.
bool FileExists(std::string_view name);

}  // namespace vek
