#include "door/base/setup_error.h"

#include "machine/call_record.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kBells = "\a\a";

}  // namespace

void ShowError(std::string_view message) {
  CallEnds(std::string(kSetUpErrorEnding) + std::string(message));
  CrtWrite(kBells);
  CrtWrite("ERROR: ");
  CrtWriteLine(message);
  CrtWrite(kBells);
  Delay(2000);
}

}  // namespace vek
