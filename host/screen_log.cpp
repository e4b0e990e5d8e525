#include "host/screen_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vek {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The files a wire's descriptors are, as far as they are known before it opens.
std::vector<struct stat> FilesOf(const WireAddress& wire) {
  std::vector<struct stat> files;
  const auto add_descriptor = [&](int fd) {
    struct stat file {};
    if (fstat(fd, &file) == 0) files.push_back(file);
  };
  switch (wire.Kind) {
    case WireKind::Stdio:
      add_descriptor(STDIN_FILENO);
      add_descriptor(STDOUT_FILENO);
      break;
    case WireKind::Descriptor:
      add_descriptor(wire.Descriptor);
      break;
    case WireKind::Tty: {
      struct stat file {};
      if (stat(wire.Path.c_str(), &file) == 0) files.push_back(file);
      break;
    }
    default:
      break;  // a socket the door connects to is made by the door
  }
  return files;
}

constexpr std::string_view kDropped =
    "vekbbs: the screen log holds 1 MB of this call; the rest of the call is not logged";

}  // namespace

ScreenLog::~ScreenLog() {
  Flush();
  if (fd_ >= 0) close(fd_);
}

bool ScreenLog::OpenFile(const std::string& path, std::string& reason) {
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) reason = std::strerror(errno);
  return fd_ >= 0;
}

void ScreenLog::Log(int fd, std::string_view line) {
  if (full_) return;
  if (!this_screen_.emplace(line).second) return;
  if (fd != pending_fd_) Flush();
  pending_fd_ = fd;
  if (logged_ + line.size() + 1 > kCallLimit) {
    full_ = true;
    this_screen_.clear();
    Flush();
    WriteLogLine(fd, kDropped);
    return;
  }
  logged_ += line.size() + 1;
  pending_ += line;
  pending_ += '\n';
  if (++pending_lines_ >= kScreenfulLines) Flush();
}

void ScreenLog::Flush() {
  if (pending_.empty()) return;
  // The lines and their ends in one write, as one line's would be.
  WriteLogLine(pending_fd_, std::string_view(pending_).substr(0, pending_.size() - 1));
  pending_.clear();
  pending_lines_ = 0;
}

void WriteLogLine(int fd, std::string_view line) {
  std::string text(line);
  text += '\n';
  [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
}

bool StandardErrorIsAWire(const std::map<int, WireAddress>& wires) {
  struct stat error_output {};
  if (fstat(STDERR_FILENO, &error_output) != 0) return false;
  for (const auto& [port, wire] : wires)
    for (const struct stat& file : FilesOf(wire))
      if (SameFile(file, error_output)) return true;
  return false;
}

}  // namespace vek
