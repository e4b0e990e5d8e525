#include "runtime/program.h"

#include <cstdint>

#include "machine/interrupts.h"
#include "machine/per_run.h"

// The linker marks where the program image starts; error addresses are taken from there.
extern "C" char __executable_start;

namespace vek {
namespace {

PerRun<ProgramState> state;

constexpr uint8_t kCtrlBreakVector = 0x23;
constexpr uint16_t kCtrlBreakExitCode = 255;

// The unwinding of Halt and RunError. Only RunProgram catches it.
struct ProgramEnd {
  uint16_t code;
};

// Runs one step of the program and turns its end into the exit code.
template <class Step>
void RunToEnd(Step step) {
  try {
    step();
  } catch (const ProgramEnd& end) {
    state->ExitCode = end.code;
  }
}

// The run time's Ctrl-Break handler: the program ends, its exit procedures run.
void EndOnCtrlBreak() {
  Halt(kCtrlBreakExitCode);
}

}  // namespace

ProgramState& Program() {
  return *state;
}

int RunProgram(const std::function<void()>& body, std::vector<std::string> arguments) {
  state->Arguments = std::move(arguments);
  state->ExitCode = 0;
  const InterruptHandler saved_ctrl_break = GetIntVec(kCtrlBreakVector);
  SetIntVec(kCtrlBreakVector, EndOnCtrlBreak);
  RunToEnd(body);
  // Each exit procedure is taken off the chain before it runs; one that ends the program
  // again goes on with whatever procedure it left installed.
  while (state->ExitProc != nullptr) {
    ExitProcedure next = state->ExitProc;
    state->ExitProc = nullptr;
    RunToEnd(next);
  }
  SetIntVec(kCtrlBreakVector, saved_ctrl_break);
  return state->ExitCode;
}

void Halt(uint16_t code) {
  state->ErrorAddrSet = false;
  throw ProgramEnd{code};
}

ErrorAddress CodeAddressToErrorAddr(const void* code_address) {
  const auto distance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code_address) -
                                              reinterpret_cast<uintptr_t>(&__executable_start));
  return ErrorAddress{static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance)};
}

void RunErrorAt(uint16_t number, const void* code_address, std::string_view note) {
  state->ErrorAddr = CodeAddressToErrorAddr(code_address);
  state->ErrorNote = note;
  state->ErrorAddrSet = true;
  throw ProgramEnd{number};
}

[[gnu::noinline]] void RunError(uint16_t number) {
  RunErrorAt(number, __builtin_return_address(0));
}

int ParamCount() {
  return state->Arguments.empty() ? 0 : static_cast<int>(state->Arguments.size()) - 1;
}

std::string ParamStr(int index) {
  if (index < 0 || static_cast<size_t>(index) >= state->Arguments.size()) return "";
  return state->Arguments[static_cast<size_t>(index)];
}

}  // namespace vek
