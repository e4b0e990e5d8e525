// The emulated PC's own command-line options, Linux-style, taken out before the door reads
// its DOS-style switches:
//
//   --com<n>=tty:PATH | fd:N | stdio   wire COM n (1..4) to a device, a descriptor, or stdio
//   --headless                          no local terminal view
//   --drive=C:DIR                       DOS drive C: (any letter, once each) is the directory DIR
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vek {

struct HostOptions {
  bool Headless = false;
  std::map<int, std::string> ComWires;        // COM number -> wire, as written
  std::map<char, std::string> Drives;         // upper-case drive letter -> Linux directory
  std::vector<std::string> ProgramArguments;  // argv[0] first
};

// False, with a message in error, when one of the host's options is malformed.
bool ParseHostOptions(int argc, char** argv, HostOptions& out, std::string& error);

}  // namespace vek
