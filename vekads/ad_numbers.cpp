#include "vekads/ad_numbers.h"

#include <algorithm>
#include <charconv>

namespace vek {

bool ParseAdNumbers(const std::vector<std::string>& operands, std::vector<size_t>& numbers,
                    std::string& error) {
  numbers.clear();
  if (operands.empty()) {
    error = "which advertisements? give their numbers (see vekads list)";
    return false;
  }
  for (const std::string& operand : operands) {
    size_t number = 0;
    const char* end = operand.data() + operand.size();
    const auto [stop, failure] = std::from_chars(operand.data(), end, number);
    if (operand.empty() || failure != std::errc() || stop != end || number == 0) {
      error = "\"" + operand + "\" is no advertisement number (1 is the oldest)";
      return false;
    }
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
      numbers.push_back(number);
  }
  return true;
}

std::string OutOfRangeLine(const std::vector<size_t>& missing, size_t count) {
  std::string line =
      missing.size() == 1 ? "there is no advertisement " : "there are no advertisements ";
  for (size_t i = 0; i < missing.size(); ++i)
    line += (i == 0 ? "" : ", ") + std::to_string(missing[i]);
  line += count == 0   ? ": none is stored"
          : count == 1 ? ": 1 is stored"
                       : ": they are numbered 1 to " + std::to_string(count);
  return line;
}

}  // namespace vek
