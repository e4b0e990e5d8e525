// The advertisement numbers a command is given: 1 = the oldest.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vek {

// Each operand as a number of 1 or more, in the order given, each once; false, with one
// line in error, for an operand that is no such number or when there is none.
bool ParseAdNumbers(const std::vector<std::string>& operands, std::vector<size_t>& numbers,
                    std::string& error);

// The line for numbers beyond the last advertisement.
std::string OutOfRangeLine(const std::vector<size_t>& missing, size_t count);

}  // namespace vek
