// The door program as the machine starts it: the modules with start-up code first, in the
// order they are loaded, then the door itself.
#include "door/app/door_main.h"
#include "door/setup/environment.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {

void ProgramBody() {
  CrtInit();
  DetectMultitasker();
  DoorMain();
}

}  // namespace vek
