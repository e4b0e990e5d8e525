// Program start and end, as the DOS run time gave them to a program.
//
// Halt and RunError end the program from any depth: they unwind to RunProgram, which runs
// the exit-procedure chain with ExitCode and ErrorAddr set and returns the exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

using ExitProcedure = void (*)();

struct ErrorAddress {
  uint16_t Segment = 0;
  uint16_t Offset = 0;
};

// How ErrorNote begins for a file that would not open: the file's name follows.
inline constexpr std::string_view kFileNote = "File: ";

struct ProgramState {
  ExitProcedure ExitProc = nullptr;
  uint16_t ExitCode = 0;
  bool ErrorAddrSet = false;  // ErrorAddr is "nil" while this is false
  ErrorAddress ErrorAddr;
  // A line on the cause of the run-time error that its number cannot tell (the DOS name of a
  // drive no directory stands for, say); usually empty.
  std::string ErrorNote;
  std::vector<std::string> Arguments;  // the program's name, then its arguments
};

ProgramState& Program();

// The program's own body, defined once by each program (the door, the install program).
void ProgramBody();

// Runs body inside the current run, then the exit chain; gives the exit code. Meanwhile
// Ctrl-Break (interrupt 23h) ends the program with exit code 255. The run's state is not
// reset here: main() and each test call StartRun() first.
int RunProgram(const std::function<void()>& body, std::vector<std::string> arguments);

// Ends the program normally: no error address.
[[noreturn]] void Halt(uint16_t code = 0);

// Ends the program with a run-time error whose address is the code address that called
// RunError. Operations of the run time that fail pass their own caller's address instead.
[[noreturn]] void RunError(uint16_t number);
[[noreturn]] void RunErrorAt(uint16_t number, const void* code_address, std::string_view note = {});

// The DOS address of a code address: its distance from the program's load address, split
// into a segment (high half) and an offset (low half).
ErrorAddress CodeAddressToErrorAddr(const void* code_address);

// ParamCount and ParamStr of the run time: ParamStr(0) is the program, 1.. the arguments.
int ParamCount();
std::string ParamStr(int index);

}  // namespace vek
