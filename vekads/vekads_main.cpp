// vekads: the sysop's tool for the advertisements the door stored. It runs on the machine's
// file services, as the door does, so that it finds the node's files by the door's DOS name
// rules and takes the door's locks; its own output is Linux's.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/file_error_reason.h"
#include "host/tool_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "vekads/commands.h"
#include "vekads/node_files.h"
#include "vekads/options.h"
#include "vekads/output_text.h"

namespace vek {
namespace {

constexpr std::string_view kVersion = "vekads (Vek-BBS) 2.00\n";

struct Command {
  std::string_view Name;
  int (*Run)(const VekadsOptions&, const ProgramSettingsRecord&);
};

// Every command in one table; a new one is a row and its Run.
constexpr Command kCommands[] = {
    {"list", RunList},     {"show", RunShow},     {"search", RunSearch},
    {"delete", RunDelete}, {"export", RunExport},
};

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands)
    if (command.Name == name) return &command;
  return nullptr;
}

// A file operation the run time checks itself ended the program (a lock not had in time).
std::string RunErrorLine(uint16_t number) {
  std::string line =
      number == dos_error::kLockViolation
          ? "the advertisement files stayed locked by another program (a door storing?) for " +
                std::to_string(TextFile::kLockPatience / 1000) + " s"
          : FileErrorReason(number);
  line += "; nothing changed";
  if (!Program().ErrorNote.empty()) line += " (" + Program().ErrorNote + ")";
  return line;
}

}  // namespace
}  // namespace vek

int main(int argc, char** argv) {
  using namespace vek;
  VekadsOptions options;
  std::string error;
  if (!ParseVekadsOptions(argc, argv, options, error)) {
    SayError(error);
    return 2;
  }
  if (options.Help) {
    std::fputs(kVekadsUsage, stdout);
    return 0;
  }
  if (options.Version) {
    std::fwrite(kVersion.data(), 1, kVersion.size(), stdout);
    return 0;
  }
  const Command* command = FindCommand(options.Command);
  if (command == nullptr) {
    SayError(options.Command.empty()
                 ? "which command? list, show, search, delete or export (see vekads --help)"
                 : "\"" + options.Command + "\" is no command (see vekads --help)");
    return 2;
  }
  if (!options.Directory.empty() && chdir(options.Directory.c_str()) != 0)
    return SayError("--dir=" + options.Directory + ": " + std::strerror(errno));

  // A file size limit reached is a write that fails, put back like any other, not the end.
  std::signal(SIGXFSZ, SIG_IGN);
  StartRun();
  ToolHost host(options.Drives);
  AttachHost(&host);
  int code = 0;
  const int end = RunProgram(
      [&] {
        ProgramSettingsRecord settings;
        if (!ReadNodeSettings(settings, error)) {
          code = SayError(error);
          return;
        }
        code = command->Run(options, settings);
      },
      {"vekads"});
  AttachHost(nullptr);
  if (Program().ErrorAddrSet) return SayError(RunErrorLine(static_cast<uint16_t>(end)));
  return code;
}
