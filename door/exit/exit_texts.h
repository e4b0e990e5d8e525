// The texts of the exit codes and of run-time errors.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

std::string ExitReasonText(uint16_t exit_code);
std::string RunTimeErrorText(uint16_t error_number);
std::string HexWord(uint16_t value);
// The exit message for the code, through the console; nothing for codes without one.
void ShowExitMessage(uint8_t exit_code);

}  // namespace vek
