/*
 * Checks whether a path can take an exported file, and replaces its contents by way of a temporary
 * file in the same directory. WriteOutputFile runs the path check first, then compares with what
 * is there, and only then fills, syncs and renames the temporary file. Problems come back as a
 * line of text, and an empty string means there was none.
 */
#include "vekads/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vek {
namespace {

// "ads/all.png" gives "ads", "/all.png" gives "/" and a bare "all.png" gives ".".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Because(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// The mask can only be read by setting it, so it goes to 0 and straight back; a mask of 022 gives
// 0644.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Why files cannot be made in directory, named as `name`.
std::string DirectoryProblem(const std::string& directory, const std::string& name) {
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) return Because(name, errno);
  if (!S_ISDIR(status.st_mode)) return Because(name, ENOTDIR);
  if (access(directory.c_str(), W_OK | X_OK) != 0) return Because(name, errno);
  return {};
}

}  // namespace

std::string OutputDirectoryProblem(const std::string& directory) {
  return DirectoryProblem(directory, directory);
}

std::string OutputFileProblem(const std::string& path) {
  if (path.empty()) return "an empty file name";
  if (path.back() == '/') return path + ": a directory, not a file";
  struct stat status {};
  // A failing stat is no problem yet: the file may be new, and a missing directory is reported
  // below.
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return path + ": a directory, not a file";
    if (!S_ISREG(status.st_mode)) return path + ": not a regular file";
  }
  return DirectoryProblem(DirectoryOf(path), path);
}

// Whether path already holds exactly contents.
bool Holds(const std::string& path, std::string_view contents, off_t size) {
  if (size != static_cast<off_t>(contents.size())) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string held(contents.size(), '\0');
  size_t done = 0;
  // A read may give fewer bytes than asked; an early end or an error leaves done short, which
  // counts as different and leads to a rewrite.
  for (ssize_t got; done < held.size(); done += static_cast<size_t>(got)) {
    got = read(fd, held.data() + done, held.size() - done);
    if (got <= 0) break;
  }
  close(fd);
  return done == held.size() && held == contents;
}

std::string WriteOutputFile(const std::string& path, std::string_view contents) {
  if (std::string problem = OutputFileProblem(path); !problem.empty()) return problem;
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  // A picture of an advertisement that has not changed stays as it is, its date with it, so
  // an export every few minutes writes only what is new and a web cache keeps the rest.
  if (exists && Holds(path, contents, status.st_size)) return {};
  const mode_t mode = exists ? status.st_mode & 07777 : NewFileMode();
  // A name in the same directory is on the same file system, which rename needs.
  std::string beside = path + ".XXXXXX";
  const int fd = mkostemp(beside.data(), O_CLOEXEC);
  if (fd < 0) return Because(path, errno);
  // The error comes in as an argument because close and unlink may change errno.
  const auto give_up = [&](int error) {
    close(fd);
    unlink(beside.c_str());
    return Because(path, error);
  };
  for (size_t done = 0; done < contents.size();) {
    const ssize_t written = write(fd, contents.data() + done, contents.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return give_up(errno);
    done += static_cast<size_t>(written);
  }
  // mkostemp creates the file for its owner alone, so the mode is set here; the data is synced
  // before the rename gives it the final name.
  if (fchmod(fd, mode) != 0 || fsync(fd) != 0) return give_up(errno);
  // Not give_up, which would close the descriptor a second time.
  if (close(fd) != 0) {
    const int error = errno;
    unlink(beside.c_str());
    return Because(path, error);
  }
  if (rename(beside.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(beside.c_str());
    return Because(path, error);
  }
  return {};
}

}  // namespace vek
