#include "tools/launcher/launcher_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "tools/launcher/drop_files.h"

namespace launcher {

const char* const kLauncherUsage =
    "usage: vek_launcher [--port=N] [--door=PATH] [--door-dir=DIR] [--drop-dir=DIR]\n"
    "                    [--dropfile=FORMAT] [--wire=pty|socket] [--nodes=N] [--minutes=N]\n"
    "                    [--caller=NAME] [--door-arg=ARG]...\n"
    "FORMAT is DOORSYS (the default), DOOR32, QUICK, RBBS, WWIV, TRIBBS, SPITFIRE, 2AM,\n"
    "CALLINFO or PHOENIX, as the node's BBSTYPE names it.\n";

namespace {

bool ParseNumber(std::string_view text, int low, int high, int& out) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

bool LauncherParseOptions(int argc, char** argv, LauncherOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
    bool good = equals != std::string_view::npos;
    if (!good) {
    } else if (name == "--port") {
      good = ParseNumber(value, 0, 65535, out.Port);
    } else if (name == "--door") {
      out.Door = value;
    } else if (name == "--door-dir") {
      out.DoorDir = value;
    } else if (name == "--drop-dir") {
      out.DropDir = value;
    } else if (name == "--dropfile") {
      std::string format(value);
      std::ranges::transform(format, format.begin(),
                             [](unsigned char c) { return std::toupper(c); });
      out.DropFormat = format;
      good = DropFileFormatNamed(format) != nullptr;
    } else if (name == "--wire") {
      good = value == "pty" || value == "socket";
      out.Wire = value == "socket" ? DoorWire::kSocket : DoorWire::kPty;
    } else if (name == "--nodes") {
      good = ParseNumber(value, 1, 250, out.Nodes);
    } else if (name == "--minutes") {
      good = ParseNumber(value, 1, 1440, out.Minutes);
    } else if (name == "--caller") {
      out.CallerName = value;
      good = !value.empty();
    } else if (name == "--door-arg") {
      out.DoorArguments.emplace_back(value);
    } else {
      good = false;
    }
    if (!good || (value.empty() && name != "--door-arg")) {
      error = std::string(argument) + ": not understood";
      return false;
    }
  }
  if (out.DropDir.empty()) out.DropDir = out.DoorDir + "/nodes";
  return true;
}

}  // namespace launcher
