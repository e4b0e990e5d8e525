// The emulated PC's own command-line options, Linux-style, taken out before the door reads
// its DOS-style switches:
//
//   --com<n>=tty:PATH | fd:N | stdio   wire COM n (1..4) to a device, a descriptor, or stdio
//   --com<n>=tcp:HOST:PORT | unix:PATH  or to a socket the door connects to
//   --headless                          no local terminal view
//   --telnet                            the caller's wire speaks telnet
//   --utf8                              the caller's terminal speaks UTF-8, not CP437
//   --vt                                the caller's terminal homes no cursor on a clear screen
//   --screen-log=PATH                   each line of the local screen also goes to PATH
//   --dir=DIR                           the door runs in DIR
//   --drive=C:DIR                       DOS drive C: (any letter, once each) is the directory DIR
//   --console=off | PATH                no sysop's console, or its socket at PATH
//   --attach[=N | PATH], --watch=N      be the sysop's console of a running door instead
//   --syslog=FACILITY | off             the system log's facility for the line of each call
//   --check                             look the node over instead of serving a call
//   --help, -h, --version
//
// Each takes --NAME=VALUE and --NAME VALUE alike, but --attach takes its value after = only.
// --dropfile=PATH and --no-rip are the door's own (settings of the door, read with its
// switches) and stay among its arguments.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/wire_address.h"

namespace vek {

struct HostOptions {
  bool Headless = false;
  bool Telnet = false;
  bool Utf8 = false;
  bool Vt = false;
  bool Check = false;  // --check: look the node over instead of serving a call
  bool Help = false;
  bool Version = false;
  std::string ScreenLog;
  std::string Directory;
  std::string Console;  // empty: the console in its usual place
  bool Attach = false;  // --attach or --watch: this run is a console
  bool Watch = false;
  std::string AttachTo;                       // the node or socket named, or empty
  std::string Syslog = "user";                // a facility's name, or "off"
  std::map<int, WireAddress> ComWires;        // COM number -> wire
  std::map<char, std::string> Drives;         // upper-case drive letter -> Linux directory
  std::vector<std::string> ProgramArguments;  // argv[0] first
};

// False, with one line in error naming the option, when one is unknown or malformed. Every
// word that is no option (a DOS switch, "-" alone, any word after "--") goes to the door.
bool ParseHostOptions(int argc, char** argv, HostOptions& out, std::string& error);

// One --drive=C:DIR option, whole, into drives; false, with a message in error, when it is
// malformed or maps a letter again. Other programs on the door's files take it too.
bool ParseDriveMapping(std::string_view argument, std::map<char, std::string>& drives,
                       std::string& error);

// What --help and --version print.
std::string_view HostUsage();
std::string_view HostVersion();

}  // namespace vek
