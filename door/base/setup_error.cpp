#include "door/base/setup_error.h"

#include "machine/call_record.h"
#include "machine/per_run.h"
#include "runtime/crt.h"

namespace vek {
namespace {

PerRun<SetupErrorState> setup_error;

constexpr std::string_view kBells = "\a\a";

}  // namespace

SetupErrorState& SetupError = *setup_error;

void ShowError(std::string_view message) {
  SetupError.Message = message;
  if (SetupError.Quiet) return;
  CallEnds(std::string(kSetUpErrorEnding) + std::string(message));
  CrtWrite(kBells);
  CrtWrite("ERROR: ");
  CrtWriteLine(message);
  CrtWrite(kBells);
  Delay(2000);
}

}  // namespace vek
