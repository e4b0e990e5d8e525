#include "common/node_config_format.h"

namespace vek {

std::string NodeConfigLine(std::string_view keyword, std::string_view value) {
  std::string line(keyword);
  line += ' ';
  line += value;
  return line;
}

}  // namespace vek
