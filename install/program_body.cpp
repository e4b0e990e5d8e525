// The install program as the machine starts it: the Crt console's start-up, then the program.
#include "install/install_main.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {

void ProgramBody() {
  CrtInit();
  InstallMain();
}

}  // namespace vek
