#include "runtime/directory.h"

#include "machine/dos_files.h"
#include "machine/host.h"

namespace vek {

bool FileExists(std::string_view name) {
  return TheHost().Files().Exists(name);
}

void DeleteLeftovers(std::string_view name) {
  TheHost().Files().DeleteLeftovers(name);
}

}  // namespace vek
