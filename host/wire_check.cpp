#include "host/wire_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vek {
namespace {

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

bool CheckWire(const WireAddress& wire, std::string& problem) {
  switch (wire.Kind) {
    case WireKind::Stdio:
      return CheckDescriptor(STDIN_FILENO, problem);
    case WireKind::Tty:
      return CheckDevice(wire.Path, problem);
    case WireKind::Unix:
      return CheckSocketPath(wire.Path, problem);
    case WireKind::Descriptor:
      return CheckDescriptor(wire.Descriptor, problem);
    case WireKind::Tcp:
      return true;
  }
  return true;
}

}  // namespace vek
