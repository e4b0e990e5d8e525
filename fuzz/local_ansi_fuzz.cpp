// The sysop's ANSI emulation on any bytes a text file holds. Fed whole and fed in pieces of
// one to seven bytes it must leave the same screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/console/local_ansi.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_node.h"
#include "machine/per_run.h"
#include "runtime/program.h"

namespace {

struct Screen {
  std::string Text;
  std::vector<uint8_t> Attrs;
  bool operator==(const Screen&) const = default;
};

Screen Draw(std::string_view bytes, bool in_pieces) {
  vek::StartRun();
  vek::TestHost host;
  host.StallLimit = 20;
  vek::RunProgram(
      [&] {
        vek::StartFuzzConsole({});
        if (!in_pieces) {
          vek::LocalAnsiWrite(bytes);
        } else {
          for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece % 7 + 1)
            vek::LocalAnsiWrite(bytes.substr(at, piece));
        }
      },
      {"VEKBBS.EXE"});
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.Text += host.ScreenRow(row);
    for (int column = 1; column <= 80; ++column) screen.Attrs.push_back(host.AttrAt(column, row));
  }
  return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = vek::AsText(data, size);
  if (!(Draw(bytes, false) == Draw(bytes, true))) std::abort();
  return 0;
}
