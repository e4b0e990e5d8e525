#include "tools/launcher/launcher_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "tools/launcher/drop_files.h"

namespace launcher {

std::string LauncherUsage(std::string_view name) {
  const std::string pad(name.size(), ' ');
  const std::string program(name);
  return "usage: " + program + " [--port=N] [--door=PATH] [--door-dir=DIR] [--drop-dir=DIR]\n" +
         "       " + pad + " [--dropfile=FORMAT] [--wire=pty|socket] [--nodes=N] [--minutes=N]\n" +
         "       " + pad + " [--caller=NAME] [--door-arg=ARG]...\n" + "       " + program +
         " --help | --version\n" +
         "Takes telnet callers on a loopback port (N, or any free one) and starts the door for\n"
         "each on the next free node, as a BBS would. FORMAT is DOORSYS (the default), DOOR32,\n"
         "QUICK, RBBS, WWIV, TRIBBS, SPITFIRE, 2AM, CALLINFO or PHOENIX, as the node's BBSTYPE\n"
         "names it.\n";
}

std::string LauncherVersion(std::string_view name) {
  return std::string(name) + " (Vek-BBS) " VEK_VERSION "\n";
}

namespace {

bool ParseNumber(std::string_view text, int low, int high, int& out) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// What each option's value must be, said when it is not.
enum OptionCode {
  kPort = 256,
  kDoor,
  kDoorDir,
  kDropDir,
  kDropFile,
  kWire,
  kNodes,
  kMinutes,
  kCaller,
  kDoorArg,
  kHelp,
  kVersion,
};

constexpr option kOptions[] = {
    {"port", required_argument, nullptr, kPort},
    {"door", required_argument, nullptr, kDoor},
    {"door-dir", required_argument, nullptr, kDoorDir},
    {"drop-dir", required_argument, nullptr, kDropDir},
    {"dropfile", required_argument, nullptr, kDropFile},
    {"wire", required_argument, nullptr, kWire},
    {"nodes", required_argument, nullptr, kNodes},
    {"minutes", required_argument, nullptr, kMinutes},
    {"caller", required_argument, nullptr, kCaller},
    {"door-arg", required_argument, nullptr, kDoorArg},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Empty when the value is good; otherwise what it should be.
std::string TakeValue(int code, std::string_view value, LauncherOptions& out) {
  switch (code) {
    case kPort:
      return ParseNumber(value, 0, 65535, out.Port) ? "" : "a port number 0 to 65535";
    case kDoor:
      out.Door = value;
      return value.empty() ? "the door's path" : "";
    case kDoorDir:
      out.DoorDir = value;
      return value.empty() ? "a directory" : "";
    case kDropDir:
      out.DropDir = value;
      return value.empty() ? "a directory" : "";
    case kDropFile: {
      std::string format(value);
      std::ranges::transform(format, format.begin(),
                             [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      out.DropFormat = format;
      return DropFileFormatNamed(format) != nullptr ? "" : "a drop-file format (see --help)";
    }
    case kWire:
      out.Wire = value == "socket" ? DoorWire::kSocket : DoorWire::kPty;
      return value == "pty" || value == "socket" ? "" : "pty or socket";
    case kNodes:
      return ParseNumber(value, 1, 250, out.Nodes) ? "" : "a number of nodes 1 to 250";
    case kMinutes:
      return ParseNumber(value, 1, 1440, out.Minutes) ? "" : "a number of minutes 1 to 1440";
    case kCaller:
      out.CallerName = value;
      return value.empty() ? "the caller's name" : "";
    case kDoorArg:
      out.DoorArguments.emplace_back(value);  // an empty argument is the door's business
      return "";
    default:
      return "";
  }
}

}  // namespace

LauncherCommand LauncherParseOptions(int argc, char** argv, LauncherOptions& out,
                                     std::string& error) {
  // A leading colon: a missing value is told apart from an unknown option, and getopt
  // itself prints nothing, so each fault is one line of ours.
  opterr = 0;
  optind = 0;  // from the start, whatever parsed before
  LauncherCommand command = LauncherCommand::kRun;
  for (;;) {
    int index = -1;
    const int code = getopt_long(argc, argv, ":", kOptions, &index);
    if (code == -1) break;
    if (code == '?' || code == ':') {
      const std::string argument = argv[optind - 1];
      if (code == ':')
        error = argument + ": the value is missing";
      else if (optopt != 0)
        error = argument + ": takes no value";
      else
        error = argument + ": unknown option (see --help)";
      return LauncherCommand::kError;
    }
    if (code == kHelp) command = LauncherCommand::kHelp;
    if (code == kVersion && command != LauncherCommand::kHelp) command = LauncherCommand::kVersion;
    const std::string value = optarg != nullptr ? optarg : "";
    if (const std::string wanted = TakeValue(code, value, out); !wanted.empty()) {
      error = std::string("--") + kOptions[index].name + "=" + value + ": the value should be " +
              wanted;
      return LauncherCommand::kError;
    }
  }
  if (optind < argc) {
    error = std::string(argv[optind]) + ": not an option (see --help)";
    return LauncherCommand::kError;
  }
  if (out.DropDir.empty()) out.DropDir = out.DoorDir + "/nodes";
  return command;
}

}  // namespace launcher
