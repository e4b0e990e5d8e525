#include "entry/run_on_host.h"

#include <cstdio>
#include <exception>

#include "host/real_host.h"
#include "machine/host.h"
#include "machine/per_run.h"
#include "runtime/program.h"

namespace vek {

int RunOnRealHost(const HostOptions& options, const std::function<void()>& body,
                  const std::string& name) {
  StartRun();
  RealHost host(options);
  AttachHost(&host);
  host.Start();
  int code = 0;
  try {
    code = RunProgram(body, options.ProgramArguments);
  } catch (const std::exception& failure) {
    // Not the program's own end: put the terminal back before saying what went wrong.
    host.Ended(255);
    host.Finish();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.what());
    return 255;
  }
  host.Ended(code);
  host.Finish();
  host.ReportCall(code);
  return code;
}

}  // namespace vek
