// A text file of any bytes shown with the page prompt and the pause and abort keys, while a
// caller (remote) or the sysop (local) presses any keys. Byte 0 sets the console up, byte 1
// gives the number of keys and the file's extension (low two bits) is in byte 2; the keys
// follow, then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "door/console/text_display.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_node.h"
#include "machine/per_run.h"
#include "runtime/program.h"

namespace {

constexpr std::string_view kExtensions[] = {"", ".ASC", ".ANS", ".MUS"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const vek::FuzzConsole setup = vek::FuzzConsole::FromByte(data[0]);
  const size_t key_count = std::min<size_t>(data[1], size - 3);
  const std::string_view extension = kExtensions[data[2] & 3];
  const std::string_view keys = vek::AsText(data + 3, key_count);
  const std::string_view file = vek::AsText(data + 3 + key_count, size - 3 - key_count);

  for (const std::string_view old : kExtensions) {
    std::error_code ignored;
    std::filesystem::remove("NEWS" + std::string(old), ignored);
  }
  vek::WriteNodeFile("NEWS" + std::string(extension), file);

  vek::StartRun();
  vek::TestHost host;
  host.StallLimit = 20;
  vek::FakeWire wire;
  if (setup.Remote) {
    vek::ConnectFuzzCaller(host, wire, keys, setup.HangUpWhenDone);
  } else {
    host.TypeKeys(keys);
  }
  vek::RunProgram(
      [&] {
        vek::StartFuzzConsole(setup);
        vek::ShowTextFile("NEWS");
      },
      {"VEKBBS.EXE"});
  host.SetWire(1, nullptr);
  return 0;
}
