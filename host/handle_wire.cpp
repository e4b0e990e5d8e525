/*
 * Picks a wire address for a numeric handle by probing whether it is open, and turns descriptors
 * down by their file type.
 */
#include "host/handle_wire.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

namespace vek {

WireAddress WireForHandle(int32_t handle) {
  std::string reason;
  std::optional<WireAddress> wire;
  if (handle > 0 && fcntl(handle, F_GETFD) != -1)
    wire = ReadWireAddress("fd:" + std::to_string(handle), reason);
  // An fd:N that does not parse also ends up here; stdio itself must always parse, since its
  // result is dereferenced unchecked.
  return wire ? *wire : *ReadWireAddress("stdio", reason);
}

bool IsLineDescriptor(int fd, std::string& reason) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return true;  // the opening itself says what is wrong
  if (S_ISREG(status.st_mode)) {
    reason = "a plain file, not a line";
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = "a directory, not a line";
    return false;
  }
  // Pipes and character devices pass too, not just sockets and terminals.
  return true;
}

}  // namespace vek
