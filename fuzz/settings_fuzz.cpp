// The settings file VEKBBS.DAT on any bytes, as the door reads it at start-up; what it read
// written back and read again must give the same six values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/settings_file.h"
#include "door/app/settings.h"
#include "fuzz/fuzz_node.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"
#include "runtime/text_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::WriteNodeFile("VEKBBS.DAT", vek::AsText(data, size));
  vek::StartRun();
  vek::TestHost host;
  vek::RunProgram(
      [] {
        vek::CrtInit();
        vek::ReadProgramSettings();
        const vek::ProgramSettingsRecord read = vek::ProgramSettings;
        // A value holding a line end cannot go back as one line; the others must.
        for (const auto line : vek::kSettingsFileLines) {
          const std::string_view value = read.*line;
          if (value.find_first_of("\r\n\x1a") != std::string_view::npos) return;
        }
        vek::TextFile file;
        file.Assign("AGAIN.DAT");
        file.Rewrite();
        vek::WriteSettingsFile(file, read);
        file.Close();
        file.Reset();
        vek::ProgramSettingsRecord again;
        vek::ReadSettingsFile(file, again);
        file.Close();
        for (const auto line : vek::kSettingsFileLines)
          if ((again.*line).str() != (read.*line).str()) std::abort();
      },
      {"VEKBBS.EXE"});
  return 0;
}
