// Menu entry "C": one node configuration file written from a fixed series of questions.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// The file for the answer to "What node?": vek.ctl for L or l, otherwise vek + answer + .ctl.
std::string NodeFileName(std::string_view node);
// Whether that name is a DOS file name in the current directory: no separator or dot, no
// character DOS refuses, no more than eight characters before the extension.
bool IsValidNodeFileName(std::string_view node);

// Asks the questions and writes the file; it takes the old file's place only after the last
// answer.
void ConfigureNode();

}  // namespace vek
