#include "common/file_error_reason.h"

namespace vek {

std::string FileErrorReason(uint16_t error) {
  switch (error) {
    case 2:
      return "no such file";
    case 3:
      return "no such directory";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 100:
      return "read error";
    case 101:
      return "disk write error";
    case 150:
      return "disk write-protected";
    default:
      return "DOS error " + std::to_string(error);
  }
}

}  // namespace vek
