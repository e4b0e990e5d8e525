// The two exit handlers every end of the door runs through: the first puts the hardware back,
// the second shows the exit text and reports abnormal ends in ERROR.LOG.
#pragma once

namespace vek {

void InstallDoorExitHandler();
void DoorExitHandler();
void StartupExitHandler();
// Lets everything still queued reach the caller, then releases the port.
void ClosePortAtExit();

}  // namespace vek
