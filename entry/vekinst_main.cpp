// The install program's entry: its own two options, then the program on the real host. It
// is the sysop's dialogue at the console, so without a terminal to answer it there is
// nothing to run.
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "entry/run_on_host.h"
#include "host/host_options.h"
#include "host/start_paths.h"
#include "runtime/program.h"

namespace {

constexpr char kName[] = "vekinst";
constexpr char kUsage[] =
    "usage: vekinst [--dir=DIR]\n"
    "       vekinst --help | --version\n"
    "The install program of the Vek-BBS door: run it at the console in the door's directory\n"
    "(or give it with --dir) to write VEKBBS.DAT, the door's paths, and the node configurations\n"
    "VEK.CTL and VEK<n>.CTL.\n";
constexpr char kVersion[] = "vekinst (Vek-BBS) " VEK_VERSION "\n";
constexpr char kNeedsTerminal[] = "vekinst needs a terminal\n";

enum { kHelp = 256, kVersionCode, kDir };

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersionCode},
    {"dir", required_argument, nullptr, kDir},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int main(int argc, char** argv) {
  opterr = 0;  // each fault is one line of ours
  bool help = false;
  bool version = false;
  vek::HostOptions options;
  options.ProgramArguments.emplace_back(argc > 0 ? argv[0] : kName);
  for (;;) {
    const int code = getopt_long(argc, argv, ":h", kOptions, nullptr);
    if (code == -1) break;
    if (code == kHelp || code == 'h') {
      help = true;
    } else if (code == kVersionCode) {
      version = true;
    } else if (code == kDir && optarg[0] != '\0') {
      options.Directory = optarg;
    } else if (code == kDir || code == ':') {
      std::fprintf(stderr, "%s: %s: the directory is missing (--dir=DIR)\n", kName,
                   argv[optind - 1]);
      return 2;
    } else {
      const std::string argument = argv[optind - 1];
      const bool takes_no_value = code == '?' && optopt != 0 && argument.starts_with("--");
      const std::string shown = code == '?' && optopt != 0 && !takes_no_value
                                    ? std::string("-") + char(optopt)
                                    : argument;
      std::fprintf(stderr, "%s: %s: %s\n", kName, shown.c_str(),
                   takes_no_value ? "takes no value" : "unknown option (see --help)");
      return 2;
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "%s: %s: takes no arguments (see --help)\n", kName, argv[optind]);
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  if (isatty(STDIN_FILENO) == 0) {
    std::fputs(kNeedsTerminal, stderr);
    return 1;
  }
  if (std::string error; !vek::PrepareStartPaths(options, error)) {
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return 1;
  }
  // The install program is the sysop's own at the console: it offers none.
  options.Console = "off";
  return vek::RunOnRealHost(options, vek::ProgramBody, kName);
}
