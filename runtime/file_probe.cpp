#include "runtime/file_probe.h"

#include "machine/host.h"

namespace vek {

uint16_t ProbeFile(std::string_view name, DosAccess access) {
  DosFileSystem& files = TheHost().Files();
  DosHandle handle = -1;
  if (const uint16_t error = files.Open(name, access, handle); error != 0) return error;
  uint16_t error = 0;
  if (access != DosAccess::Read) {
    error = files.Lock(handle);
    if (error == 0) files.Unlock(handle);
  }
  files.Close(handle);
  return error;
}

}  // namespace vek
