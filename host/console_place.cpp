/*
 * Settles where console sockets live and what they are called, and makes or checks the directory
 * that holds them. A name is a node number between a fixed prefix and suffix; the listing looks
 * for those two ends, so it finds the plain names and the ones with a process id alike.
 */
#include "host/console_place.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vek {
namespace {

constexpr std::string_view kSocketPrefix = "node";
constexpr std::string_view kSocketSuffix = ".sock";
constexpr mode_t kPrivateMode = 0700;

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

bool PrepareConsoleDirectory(const std::string& path, std::string& error) {
  // A directory that exists already is no failure; the checks below decide whether it will do.
  if (mkdir(path.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
    error = "cannot make " + path + ": " + std::strerror(errno);
    return false;
  }
  // Looked at without following a link: a link could lead anywhere.
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(found.st_mode)) {
    error = path + " is not a directory";
    return false;
  }
  if (found.st_uid != geteuid()) {
    error = path + " belongs to uid " + std::to_string(found.st_uid) + ", not to uid " +
            std::to_string(geteuid());
    return false;
  }
  // The mode must match exactly, special bits included, so a narrower one such as 0500 is turned
  // down too.
  if ((found.st_mode & 07777) != kPrivateMode) {
    error = path + " has mode " + Octal(found.st_mode) + ", not 0700";
    return false;
  }
  return true;
}

std::string ConsoleDirectoryPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An empty or relative value is passed over, as it would depend on the current directory.
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/vekbbs";
  return "/tmp/vekbbs-" + std::to_string(geteuid());
}

bool ConsoleDirectory(std::string& directory, std::string& error) {
  directory = ConsoleDirectoryPath();
  return PrepareConsoleDirectory(directory, error);
}

int ConsoleNode(const std::vector<std::string>& arguments, bool& given) {
  given = false;
  int node = 1;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() < 2 || argument[0] != '/' || (argument[1] != 'M' && argument[1] != 'm'))
      continue;
    // The door keeps two characters of the value.
    const std::string value = argument.substr(2, 2);
    if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    // Each valid switch replaces the one before. /M123 gives 12, /M0 gives 1, and /M5x has been
    // skipped above.
    node = std::max(1, std::atoi(value.c_str()));
    given = true;
  }
  return node;
}

std::string ConsoleSocketName(int node) {
  return std::string(kSocketPrefix) + std::to_string(node) + std::string(kSocketSuffix);
}

std::string ConsoleDuplicatePath(const std::string& path, int pid) {
  const std::string mark = "-" + std::to_string(pid);
  if (path.ends_with(kSocketSuffix))
    return path.substr(0, path.size() - kSocketSuffix.size()) + mark + std::string(kSocketSuffix);
  return path + mark;
}

bool FitsSocketAddress(std::string_view path) {
  // Linux has 108 bytes in sun_path, so 107 is the longest path.
  return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path);
}

std::vector<std::string> ConsoleSockets(const std::string& directory) {
  std::vector<std::string> sockets;
  DIR* listing = opendir(directory.c_str());
  // No directory means no sockets, not an error.
  if (listing == nullptr) return sockets;
  while (const dirent* entry = readdir(listing)) {
    // A view into the entry, which the next readdir may overwrite, so the name is copied when
    // kept.
    const std::string_view name = entry->d_name;
    if (name.starts_with(kSocketPrefix) && name.ends_with(kSocketSuffix))
      sockets.push_back(directory + "/" + std::string(name));
  }
  closedir(listing);
  // readdir promises no order. This one is by text, so node10.sock comes before node2.sock.
  std::ranges::sort(sockets);
  return sockets;
}

}  // namespace vek
