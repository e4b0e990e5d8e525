// The door's entry: the host's own options come off the command line, the machine runs on
// the real host, and the door gets the rest of its arguments.
#include <cstdio>
#include <filesystem>
#include <string>

#include "door/check/node_check.h"
#include "entry/run_on_host.h"
#include "host/check_host.h"
#include "host/console_client.h"
#include "host/host_options.h"
#include "host/start_paths.h"
#include "machine/host.h"
#include "machine/per_run.h"
#include "runtime/program.h"

namespace {

// The check is a program of the emulated PC like the door, on a host that opens nothing.
int RunNodeCheck(const vek::HostOptions& options) {
  vek::StartRun();
  vek::CheckHost host(options);
  vek::AttachHost(&host);
  return vek::RunProgram(vek::CheckNodeMain, options.ProgramArguments);
}

}  // namespace

int main(int argc, char** argv) {
  // Messages name the program as it was started.
  const std::string name = std::filesystem::path(argc > 0 ? argv[0] : "").filename().string();
  vek::HostOptions options;
  std::string error;
  if (!vek::ParseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 2;
  }
  if (options.Help || options.Version) {
    const std::string_view text = options.Help ? vek::HostUsage() : vek::HostVersion();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (options.Attach) return vek::RunConsoleClient(options);
  if (!vek::PrepareStartPaths(options, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  if (options.Check) return RunNodeCheck(options);
  return vek::RunOnRealHost(options, vek::ProgramBody, name);
}
