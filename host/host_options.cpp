#include "host/host_options.h"

#include <string_view>

namespace vek {
namespace {

constexpr std::string_view kHeadless = "--headless";
constexpr std::string_view kComPrefix = "--com";
constexpr std::string_view kWireForms = "a wire is tty:PATH, fd:N or stdio";
constexpr std::string_view kDrivePrefix = "--drive";
constexpr std::string_view kDriveForm =
    "a drive is a letter, a colon and a directory (--drive=C:/srv/bbs)";
constexpr int kMaxDescriptor = 1 << 20;

bool ValidDescriptor(std::string_view digits) {
  if (digits.empty() || digits.size() > 7) return false;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= kMaxDescriptor;
}

bool ValidWire(std::string_view wire) {
  if (wire == "stdio") return true;
  if (wire.starts_with("tty:")) return wire.size() > 4;
  if (wire.starts_with("fd:")) return ValidDescriptor(wire.substr(3));
  return false;
}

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
    error = std::string(argument) + ": the wire is missing; " + std::string(kWireForms);
    return false;
  }
  const std::string_view wire = rest.substr(equals + 1);
  if (!ValidWire(wire)) {
    error = std::string(argument) + ": " + std::string(kWireForms);
    return false;
  }
  const int port = number[0] - '0';
  if (out.ComWires.contains(port)) {
    error = std::string(argument) + ": COM" + std::to_string(port) + " is wired twice";
    return false;
  }
  out.ComWires.emplace(port, std::string(wire));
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
    if (argument == kHeadless) {
      out.Headless = true;
    } else if (argument.starts_with(kHeadless)) {
      error = std::string(argument) + ": not a host option (--headless takes no value)";
      return false;
    } else if (argument.starts_with(kComPrefix)) {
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
