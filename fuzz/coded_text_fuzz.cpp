// The colour-code walkers on any text a caller or a stored advertisement holds: shown on the
// screens (local, or remote with a caller on COM1), written as an ANSI line, stripped. The
// first byte sets the console up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/coded_text.h"
#include "common/color_codes.h"
#include "door/app/coded_text.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_node.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "runtime/text_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const vek::FuzzConsole setup = vek::FuzzConsole::FromByte(data[0]);
  const std::string_view text = vek::AsText(data + 1, size - 1);

  const std::string plain = vek::StripCodes(text);
  if (plain.size() > text.size()) std::abort();
  if (vek::StripCodes(plain).size() > plain.size()) std::abort();

  // A line read back from an ANSI file is taken only when writing it again gives the same bytes.
  std::string coded;
  if (vek::CodedFromAnsi(text, coded)) {
    std::string again;
    again += vek::WalkColorCodes(
        coded, [&again](std::string_view piece) { again += piece; },
        [&again](const vek::ColorCode& code) { again += code.AnsiSequence; });
    if (again != text) std::abort();
  }

  vek::StartRun();
  vek::TestHost host;
  host.StallLimit = 20;
  vek::FakeWire wire;
  host.SetWire(1, &wire);
  vek::RunProgram(
      [&] {
        vek::StartFuzzConsole(setup);
        vek::ShowCoded(text);
        vek::TextFile file;
        file.Assign("CODED.ANS");
        file.Rewrite();
        vek::WriteCodedAnsiLine(file, text);
        file.Close();
      },
      {"VEKBBS.EXE"});
  host.SetWire(1, nullptr);
  return 0;
}
