#include "host/wire_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace vek {
namespace {

constexpr std::string_view kTty = "tty:";
constexpr std::string_view kFd = "fd:";
constexpr std::string_view kUnix = "unix:";

bool CheckDevice(const std::string& path, std::string& problem) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    problem = path + ": " + std::strerror(errno) + "; name the caller's serial device or pty";
    return false;
  }
  if (!S_ISCHR(info.st_mode)) {
    problem = path + " is not a serial device or pty; name one, or use fd:N or stdio";
    return false;
  }
  if (access(path.c_str(), R_OK | W_OK) != 0) {
    problem = path + ": " + std::strerror(errno) +
              "; the door's user must read and write it (the group dialout, say)";
    return false;
  }
  return true;
}

bool CheckDescriptor(int fd, std::string& problem) {
  struct stat info {};
  if (fcntl(fd, F_GETFD) < 0 || fstat(fd, &info) != 0) {
    problem = "descriptor " + std::to_string(fd) +
              " is not open; the BBS must hand the caller's socket or pty over on it";
    return false;
  }
  if (!S_ISSOCK(info.st_mode) && !S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    problem = "descriptor " + std::to_string(fd) +
              " is a file, not the caller's socket or pty; check the BBS's door line";
    return false;
  }
  return true;
}

bool CheckSocketPath(const std::string& path, std::string& problem) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    problem = path + ": " + std::strerror(errno) + "; the BBS must be listening there";
    return false;
  }
  if (!S_ISSOCK(info.st_mode)) {
    problem = path + " is not a socket; name the one the BBS listens on";
    return false;
  }
  return true;
}

}  // namespace

bool CheckWireText(std::string_view wire, std::string& problem) {
  if (wire == "stdio") return CheckDescriptor(STDIN_FILENO, problem);
  if (wire.starts_with(kTty)) return CheckDevice(std::string(wire.substr(kTty.size())), problem);
  if (wire.starts_with(kUnix))
    return CheckSocketPath(std::string(wire.substr(kUnix.size())), problem);
  if (wire.starts_with(kFd)) {
    const std::string_view digits = wire.substr(kFd.size());
    int fd = -1;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (failure != std::errc() || end != digits.data() + digits.size()) {
      problem = std::string(wire) + " names no descriptor; write fd:N";
      return false;
    }
    return CheckDescriptor(fd, problem);
  }
  // A socket the door connects to is tried only when a call starts: connecting now would
  // reach the BBS.
  return true;
}

}  // namespace vek
