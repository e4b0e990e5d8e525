// The launcher's command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

enum class DoorWire {
  kPty,     // a pty on the door's stdio, the launcher speaking telnet (Synchronet, Mystic)
  kSocket,  // the caller's raw telnet socket handed over, --telnet (WWIV, Magicka)
};

struct LauncherOptions {
  int Port = 0;  // 0: any free loopback port
  std::string Door = "vekbbs";
  std::string DoorDir = ".";  // where the door runs: VEKBBS.DAT, VEK<n>.CTL
  std::string DropDir;        // node<n>/ with each node's drop file; default DoorDir/nodes
  std::string DropFormat = "DOORSYS";
  DoorWire Wire = DoorWire::kPty;
  int Nodes = 32;
  int Minutes = 60;
  std::string CallerName = "Telnet Caller";
  std::vector<std::string> DoorArguments;  // more arguments for every door (--utf8)
};

enum class LauncherCommand { kRun, kHelp, kVersion, kError };

// What the command line asks for; kError with one line in error for a malformed one.
LauncherCommand LauncherParseOptions(int argc, char** argv, LauncherOptions& out,
                                     std::string& error);

// What --help and --version print, naming the program as it was started (vek_launcher in a
// build, vek-launcher installed).
std::string LauncherUsage(std::string_view name);
std::string LauncherVersion(std::string_view name);

}  // namespace launcher
