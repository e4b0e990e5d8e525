// The program's entry: the host's own options come off the command line, the machine runs
// on the real host, and the program gets the rest of its arguments.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "host/console_client.h"
#include "host/host_options.h"
#include "host/real_host.h"
#include "host/start_paths.h"
#include "machine/host.h"
#include "machine/per_run.h"
#include "runtime/program.h"

int main(int argc, char** argv) {
  // Messages name the program as it was started: vekbbs or vekinst.
  const std::string name = std::filesystem::path(argc > 0 ? argv[0] : "").filename().string();
  vek::HostOptions options;
  std::string error;
  if (!vek::ParseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 2;
  }
  // The install program is the sysop's own at the console: it offers none.
  if (name == "vekinst") options.Console = "off";
  if (options.Attach) return vek::RunConsoleClient(options);
  if (!vek::PrepareStartPaths(options, error)) {
    std::fprintf(stderr, "vekbbs: %s\n", error.c_str());
    return 1;
  }
  vek::StartRun();
  vek::RealHost host(options);
  vek::AttachHost(&host);
  host.Start();
  int code = 0;
  try {
    code = vek::RunProgram(vek::ProgramBody, options.ProgramArguments);
  } catch (const std::exception& failure) {
    // Not the program's own end: put the terminal back before saying what went wrong.
    host.Ended(255);
    host.Finish();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.what());
    return 255;
  }
  host.Ended(code);
  host.Finish();
  return code;
}
