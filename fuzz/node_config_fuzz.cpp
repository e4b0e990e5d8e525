// The node configuration reader on any file and command line. The first byte gives the length
// of the command line (low 6 bits) and whether the file is the node's own or the fallback
// marlix.ctl (bit 7); the command line follows, split at blanks, then the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "door/setup/node_config.h"
#include "fuzz/fuzz_node.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t arguments_size = std::min<size_t>(data[0] & 0x3F, size - 1);
  const bool fallback = (data[0] & 0x80) != 0;
  const std::string_view command_line = vek::AsText(data + 1, arguments_size);
  const std::string_view file = vek::AsText(data + 1 + arguments_size, size - 1 - arguments_size);

  std::vector<std::string> arguments = {"VEKBBS.EXE"};
  for (size_t start = 0; start < command_line.size();) {
    size_t end = command_line.find(' ', start);
    if (end == std::string_view::npos) end = command_line.size();
    if (end > start) arguments.emplace_back(command_line.substr(start, end - start));
    start = end + 1;
  }
  std::error_code ignored;
  std::filesystem::remove(fallback ? "VEK.CTL" : "marlix.ctl", ignored);
  vek::WriteNodeFile(fallback ? "marlix.ctl" : "VEK.CTL", file);

  vek::StartRun();
  vek::TestHost host;
  vek::RunProgram(
      [] {
        vek::CrtInit();
        vek::ReadNodeConfig("VEK.CTL");
      },
      std::move(arguments));
  return 0;
}
