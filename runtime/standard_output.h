// The program's standard output, DOS handle 1, for a program that reports in lines a shell
// can read and redirect rather than on its screen.
#pragma once

#include <string_view>

namespace vek {

// Writes the text as it stands; a failed write ends the program with its run-time error.
void WriteStandardOutput(std::string_view text);

}  // namespace vek
