#include "runtime/directory.h"

#include "machine/dos_files.h"
#include "machine/host.h"

namespace vek {

bool FileExists(std::string_view name) {
  return TheHost().Files().Exists(name);
}

uint16_t FileAttributes(std::string_view name, uint8_t& attributes) {
  return TheHost().Files().Attributes(name, attributes);
}

std::string FileNameNote(std::string_view name) {
  return TheHost().Files().NameNote(name);
}

void DeleteLeftovers(std::string_view name) {
  TheHost().Files().DeleteLeftovers(name);
}

}  // namespace vek
