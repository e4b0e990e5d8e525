#include "host/host_options.h"

#include <optional>
#include <string_view>
#include <utility>

namespace vek {
namespace {

constexpr std::string_view kComPrefix = "--com";
constexpr std::string_view kDrivePrefix = "--drive";
constexpr std::string_view kDriveForm =
    "a drive is a letter, a colon and a directory (--drive=C:/srv/bbs)";

// One --com option. Anything that begins like one is ours, so that a mistyped wire is
// reported rather than handed to the door as one of its switches.
bool ParseComOption(std::string_view argument, HostOptions& out, std::string& error) {
  const std::string_view rest = argument.substr(kComPrefix.size());
  const size_t equals = rest.find('=');
  const std::string_view number = rest.substr(0, equals);
  if (number.size() != 1 || number[0] < '1' || number[0] > '4') {
    error = std::string(argument) + ": the COM port is 1, 2, 3 or 4 (--com1=stdio)";
    return false;
  }
  if (equals == std::string_view::npos) {
    error = std::string(argument) + ": the wire is missing; " + WireForms();
    return false;
  }
  std::string why;
  std::optional<WireAddress> wire = ReadWireAddress(rest.substr(equals + 1), why);
  if (!wire) {
    error = std::string(argument) + ": " + WireForms();
    return false;
  }
  const int port = number[0] - '0';
  if (out.ComWires.contains(port)) {
    error = std::string(argument) + ": COM" + std::to_string(port) + " is wired twice";
    return false;
  }
  out.ComWires.emplace(port, std::move(*wire));
  return true;
}

// The options that are a word alone.
struct Flag {
  std::string_view Name;
  bool HostOptions::*Field;
};
constexpr Flag kFlags[] = {
    {"--headless", &HostOptions::Headless},
    {"--telnet", &HostOptions::Telnet},
    {"--utf8", &HostOptions::Utf8},
};

// The options that name a path: --NAME=PATH.
struct PathOption {
  std::string_view Prefix;
  std::string HostOptions::*Field;
};
constexpr PathOption kPathOptions[] = {
    {"--screen-log=", &HostOptions::ScreenLog},
    {"--dir=", &HostOptions::Directory},
    {"--console=", &HostOptions::Console},
};

// --attach, --attach=N and --watch=N: the run is a console of another door.
bool ParseAttachOption(std::string_view argument, HostOptions& out, std::string& error,
                       bool& handled) {
  constexpr std::string_view kAttach = "--attach";
  constexpr std::string_view kWatch = "--watch";
  const bool watch = argument.starts_with(kWatch);
  handled = watch || argument.starts_with(kAttach);
  if (!handled) return true;
  const std::string_view rest = argument.substr(watch ? kWatch.size() : kAttach.size());
  if (!rest.empty() && (rest[0] != '=' || rest.size() == 1)) {
    error = std::string(argument) + ": name the node (--attach=1, --watch=1)";
    return false;
  }
  if (watch && rest.empty()) {
    error = std::string(argument) + ": --watch names the node (--watch=1)";
    return false;
  }
  if (out.Attach) {
    error = std::string(argument) + ": one --attach or --watch at a time";
    return false;
  }
  out.Attach = true;
  out.Watch = watch;
  out.AttachTo = rest.empty() ? "" : std::string(rest.substr(1));
  return true;
}

// Gives false with error set when the argument is malformed; handled says whether it was one
// of these options at all.
bool ParseWordOption(std::string_view argument, HostOptions& out, std::string& error,
                     bool& handled) {
  handled = true;
  for (const Flag& flag : kFlags) {
    if (argument == flag.Name) {
      out.*flag.Field = true;
      return true;
    }
    if (argument.starts_with(flag.Name)) {
      error = std::string(argument) + ": not a host option (" + std::string(flag.Name) +
              " takes no value)";
      return false;
    }
  }
  for (const PathOption& option : kPathOptions) {
    if (!argument.starts_with(option.Prefix.substr(0, option.Prefix.size() - 1))) continue;
    if (!argument.starts_with(option.Prefix) || argument.size() == option.Prefix.size()) {
      error =
          std::string(argument) + ": the path is missing (" + std::string(option.Prefix) + "PATH)";
      return false;
    }
    out.*option.Field = std::string(argument.substr(option.Prefix.size()));
    return true;
  }
  handled = false;
  return true;
}

// One --drive option; like --com, anything that begins like one is ours.
bool ParseDriveOption(std::string_view argument, HostOptions& out, std::string& error) {
  const std::string_view rest = argument.substr(kDrivePrefix.size());
  char letter = rest.size() >= 2 && rest[0] == '=' ? rest[1] : 0;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || rest.size() < 4 || rest[2] != ':') {
    error = std::string(argument) + ": " + std::string(kDriveForm);
    return false;
  }
  if (out.Drives.contains(letter)) {
    error = std::string(argument) + ": drive " + std::string(1, letter) + ": is mapped twice";
    return false;
  }
  out.Drives.emplace(letter, std::string(rest.substr(3)));
  return true;
}

}  // namespace

bool ParseHostOptions(int argc, char** argv, HostOptions& out, std::string& error) {
  out = HostOptions{};
  error.clear();
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
    out.ProgramArguments.emplace_back();
  } else {
    out.ProgramArguments.emplace_back(argv[0]);
  }
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view argument = argv[i];
    bool handled = false;
    if (!ParseAttachOption(argument, out, error, handled)) return false;
    if (handled) continue;
    if (!ParseWordOption(argument, out, error, handled)) return false;
    if (handled) continue;
    if (argument.starts_with(kComPrefix)) {
      if (!ParseComOption(argument, out, error)) return false;
    } else if (argument.starts_with(kDrivePrefix)) {
      if (!ParseDriveOption(argument, out, error)) return false;
    } else {
      out.ProgramArguments.emplace_back(argument);
    }
  }
  return true;
}

}  // namespace vek
