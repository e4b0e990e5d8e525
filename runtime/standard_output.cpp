#include "runtime/standard_output.h"

#include "machine/dos_files.h"
#include "machine/host.h"
#include "runtime/program.h"

namespace vek {

[[gnu::noinline]] void WriteStandardOutput(std::string_view text) {
  size_t done = 0;
  if (const uint16_t error =
          TheHost().Files().Write(kStandardOutput, text.data(), text.size(), done);
      error != 0)
    RunErrorAt(error, __builtin_return_address(0));
}

}  // namespace vek
