#include "install/file_errors.h"

#include "install/local_console.h"

namespace vek {

void ShowNotWritten(std::string_view file_name, uint16_t error) {
  ShowCodedLocal("");
  ShowCodedLocal("`@" + std::string(file_name));
  ShowCodedLocal("`@was not written:");
  ShowCodedLocal("`@" + FileErrorReason(error) + ".");
  ShowCodedLocal("`%Press a key");
  WaitKeyLocal();
}

}  // namespace vek
