#include "host/host_options.h"

#include <getopt.h>

#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/call_log.h"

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

// One --drive option; like --com, anything that begins like one is ours.
bool ParseDriveOption(std::string_view argument, HostOptions& out, std::string& error) {
  return ParseDriveMapping(argument, out.Drives, error);
}

// --syslog=FACILITY.
bool ParseSyslogOption(std::string_view argument, HostOptions& out, std::string& error) {
  constexpr std::string_view kPrefix = "--syslog=";
  int facility = 0;
  bool off = false;
  if (!argument.starts_with(kPrefix) ||
      !SyslogFacilityNamed(argument.substr(kPrefix.size()), facility, off)) {
    error = std::string(argument) + ": --syslog= takes off, user, daemon or local0 to local7";
    return false;
  }
  out.Syslog = std::string(argument.substr(kPrefix.size()));
  return true;
}

// --attach, --attach=N and --watch=N: the run is a console of another door.
bool ParseAttachOption(std::string_view argument, HostOptions& out, std::string& error) {
  constexpr std::string_view kWatch = "--watch";
  const bool watch = argument.starts_with(kWatch);
  const size_t equals = argument.find('=');
  if (equals != std::string_view::npos && equals + 1 == argument.size()) {
    error = std::string(argument) + ": name the node (--attach=1, --watch=1)";
    return false;
  }
  if (out.Attach) {
    error = std::string(argument) + ": one --attach or --watch at a time";
    return false;
  }
  out.Attach = true;
  out.Watch = watch;
  out.AttachTo = equals == std::string_view::npos ? "" : std::string(argument.substr(equals + 1));
  return true;
}

// The options the host takes, each one row: a word alone sets its flag, a path is kept as
// given, and the others are read by their own parser from the option as --NAME=VALUE (or as
// --NAME alone, for a row whose value may be left out).
struct OptionRow {
  const char* Name;
  bool HostOptions::*Flag = nullptr;
  std::string HostOptions::*Path = nullptr;
  bool (*Parse)(std::string_view argument, HostOptions& out, std::string& error) = nullptr;
  bool ValueMayBeLeftOut = false;
  bool DoorsWord = false;  // a word alone that is the door's: it stays among its arguments
};

// The door's own option, which stays among its arguments.
bool KeepForTheDoor(std::string_view argument, HostOptions& out, std::string&) {
  out.ProgramArguments.emplace_back(argument);
  return true;
}

const OptionRow kOptionRows[] = {
    {.Name = "com1", .Parse = ParseComOption},
    {.Name = "com2", .Parse = ParseComOption},
    {.Name = "com3", .Parse = ParseComOption},
    {.Name = "com4", .Parse = ParseComOption},
    {.Name = "telnet", .Flag = &HostOptions::Telnet},
    {.Name = "utf8", .Flag = &HostOptions::Utf8},
    {.Name = "vt", .Flag = &HostOptions::Vt},
    {.Name = "syslog", .Parse = ParseSyslogOption},
    {.Name = "headless", .Flag = &HostOptions::Headless},
    {.Name = "screen-log", .Path = &HostOptions::ScreenLog},
    {.Name = "dir", .Path = &HostOptions::Directory},
    {.Name = "drive", .Parse = ParseDriveOption},
    {.Name = "dropfile", .Parse = KeepForTheDoor},
    {.Name = "console", .Path = &HostOptions::Console},
    {.Name = "attach", .Parse = ParseAttachOption, .ValueMayBeLeftOut = true},
    {.Name = "watch", .Parse = ParseAttachOption},
    {.Name = "no-rip", .DoorsWord = true},
    {.Name = "check", .Flag = &HostOptions::Check},
    {.Name = "help", .Flag = &HostOptions::Help},
    {.Name = "version", .Flag = &HostOptions::Version},
};
constexpr int kFirstRowCode = 256;  // above every character getopt gives back

std::vector<option> GetoptTable() {
  std::vector<option> table;
  int code = kFirstRowCode;
  for (const OptionRow& row : kOptionRows)
    table.push_back({row.Name,
                     row.Flag != nullptr || row.DoorsWord ? no_argument
                     : row.ValueMayBeLeftOut              ? optional_argument
                                                          : required_argument,
                     nullptr, code++});
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

constexpr std::string_view kDropFileOption = "--dropfile";

// The door reads --dropfile= in any case, as it does its switches; getopt knows one case.
std::string DropFileInOneCase(std::string argument) {
  if (argument.size() < kDropFileOption.size()) return argument;
  for (size_t i = 0; i < kDropFileOption.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(argument[i])) != kDropFileOption[i])
      return argument;
  if (argument.size() > kDropFileOption.size() && argument[kDropFileOption.size()] != '=')
    return argument;
  argument.replace(0, kDropFileOption.size(), kDropFileOption);
  return argument;
}

bool TakeRow(const OptionRow& row, const char* value, HostOptions& out, std::string& error) {
  if (row.DoorsWord) {
    out.ProgramArguments.emplace_back(std::string("--") + row.Name);
    return true;
  }
  if (row.Flag != nullptr) {
    out.*row.Flag = true;
    return true;
  }
  const std::string argument =
      std::string("--") + row.Name + (value != nullptr ? std::string("=") + value : "");
  if (value == nullptr) value = "";
  if (row.Path != nullptr) {
    if (*value == '\0') {
      error = argument + ": the path is missing (--" + row.Name + "=PATH)";
      return false;
    }
    out.*row.Path = value;
    return true;
  }
  return row.Parse(argument, out, error);
}

}  // namespace

std::string_view HostUsage() {
  return "usage: vekbbs [--com<n>=WIRE]... [--telnet] [--utf8] [--vt] [--headless]\n"
         "              [--screen-log=PATH] [--syslog=FACILITY|off] [--dir=DIR]\n"
         "              [--drive=C:DIR]... [--dropfile=PATH] [--no-rip] [DOOR SWITCHES]\n"
         "              [--console=off|PATH]\n"
         "       vekbbs --check [the same]\n"
         "       vekbbs --attach[=NODE|PATH] | --watch=NODE\n"
         "       vekbbs --help | --version\n"
         "The Vek-BBS door, as a BBS starts it for a caller. WIRE is tty:PATH, fd:N, stdio,\n"
         "tcp:HOST:PORT or unix:PATH; the door's switches are /B /C /L /M /N /P /R /V /W.\n"
         "--check looks the node over as the door would start it, changing nothing.\n"
         "--attach and --watch are the sysop's console of a running door: its screen and keys.\n";
}

std::string_view HostVersion() {
  return "vekbbs (Vek-BBS) " VEK_VERSION "\n";
}

bool ParseHostOptions(int argc, char** argv, HostOptions& out, std::string& error) {
  out = HostOptions{};
  error.clear();
  out.ProgramArguments.emplace_back(argc < 1 || argv == nullptr || argv[0] == nullptr ? ""
                                                                                      : argv[0]);
  // getopt rearranges its argv and keeps pointers into it: it gets a copy of its own.
  std::vector<std::string> texts;
  for (int i = 1; argv != nullptr && i < argc; ++i)
    if (argv[i] != nullptr) texts.push_back(DropFileInOneCase(argv[i]));
  std::vector<char*> words{out.ProgramArguments.front().data()};
  for (std::string& text : texts) words.push_back(text.data());
  words.push_back(nullptr);
  const int count = static_cast<int>(words.size()) - 1;
  const std::vector<option> table = GetoptTable();
  // "-": every word that is not an option comes back in its place (code 1), so the door's
  // switches and words keep their order; ":": a missing value is told apart, and getopt
  // prints nothing itself. "h" is --help.
  opterr = 0;
  optind = 0;
  for (;;) {
    const int code = getopt_long(count, words.data(), "-:h", table.data(), nullptr);
    if (code == -1) break;
    const std::string argument = optind > 0 ? words[static_cast<size_t>(optind) - 1] : "";
    if (code == 1) {
      out.ProgramArguments.emplace_back(optarg);
    } else if (code == 'h') {
      out.Help = true;
    } else if (code == ':') {
      error = argument + ": the value is missing";
      return false;
    } else if (code == '?') {
      if (optopt >= kFirstRowCode)
        error = argument + ": takes no value";
      else if (optopt != 0)
        error = std::string("-") + static_cast<char>(optopt) + ": unknown option (see --help)";
      else
        error = argument + ": unknown option (see --help)";
      return false;
    } else if (!TakeRow(kOptionRows[code - kFirstRowCode], optarg, out, error)) {
      return false;
    }
  }
  // What follows "--" is the door's, whatever it looks like.
  for (int i = optind; i < count; ++i)
    out.ProgramArguments.emplace_back(words[static_cast<size_t>(i)]);
  return true;
}

bool ParseDriveMapping(std::string_view argument, std::map<char, std::string>& drives,
                       std::string& error) {
  const std::string_view rest = argument.substr(kDrivePrefix.size());
  char letter = rest.size() >= 2 && rest[0] == '=' ? rest[1] : 0;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || rest.size() < 4 || rest[2] != ':') {
    error = std::string(argument) + ": " + std::string(kDriveForm);
    return false;
  }
  if (drives.contains(letter)) {
    error = std::string(argument) + ": drive " + std::string(1, letter) + ": is mapped twice";
    return false;
  }
  drives.emplace(letter, std::string(rest.substr(3)));
  return true;
}

}  // namespace vek
