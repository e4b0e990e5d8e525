#include "host/start_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace vek {
namespace {

constexpr std::string_view kDropFile = "--dropfile=";

// The door reads its options in any case, as it does its switches.
bool IsDropFileOption(std::string_view argument) {
  if (argument.size() < kDropFile.size()) return false;
  for (size_t i = 0; i < kDropFile.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(argument[i])) != kDropFile[i]) return false;
  return true;
}

}  // namespace

bool PrepareStartPaths(HostOptions& options, std::string& error) {
  for (std::string& argument : options.ProgramArguments) {
    if (&argument == &options.ProgramArguments.front() || !IsDropFileOption(argument)) continue;
    const std::string path = argument.substr(kDropFile.size());
    struct stat file {};
    if (path.empty()) {
      error = argument + ": the path is missing (--dropfile=PATH)";
      return false;
    }
    if (stat(path.c_str(), &file) != 0) {
      error = argument + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISREG(file.st_mode)) {
      error = argument + ": not a file";
      return false;
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    if (!absolute.empty()) argument = argument.substr(0, kDropFile.size()) + absolute.string();
  }
  if (!options.Directory.empty() && chdir(options.Directory.c_str()) != 0) {
    error = "--dir=" + options.Directory + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vek
