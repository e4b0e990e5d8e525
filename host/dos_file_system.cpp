#include "host/dos_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

namespace vek {
namespace {

// DOS gives handles 0 to 4 to the standard devices; a program's own files start after them.
constexpr DosHandle kFirstHandle = 5;

using dos_error::kAccessDenied;
using dos_error::kBadHandle;
using dos_error::kFileNotFound;
using dos_error::kInvalidFunction;
using dos_error::kLockViolation;
using dos_error::kPathNotFound;
using dos_error::kReadFault;
using dos_error::kSeekError;
using dos_error::kTooManyOpenFiles;
using dos_error::kWriteFault;
using dos_error::kWriteProtected;

char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& directory, std::string_view part) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(part);
  return path;
}

// The entry of the directory whose name equals part ignoring case; the smallest such name
// when there are several, so the choice does not depend on the order of the directory.
bool FindOtherCase(const std::string& directory, std::string_view part, std::string& found) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (!EqualsIgnoringCase(entry_name, part)) continue;
    if (!any || entry_name < found) found.assign(entry_name);
    any = true;
  }
  closedir(dir);
  return any;
}

// A name that starts with a letter and a colon is on that drive.
bool DriveOf(std::string_view name, char& letter) {
  if (name.size() < 2 || name[1] != ':') return false;
  letter = FoldCase(name[0]);
  return letter >= 'A' && letter <= 'Z';
}

// DOS names are ASCIIZ: a NUL ends them.
std::string_view AsciizName(std::string_view name) {
  return name.substr(0, name.find('\0'));
}

uint16_t OpenError(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:  // EACCES, EPERM, EISDIR, EROFS, ETXTBSY, ENXIO ...
      return kAccessDenied;
  }
}

uint16_t WriteError(int error) {
  switch (error) {
    case EROFS:
      return kWriteProtected;
    case EBADF:  // the handle is open, but not for writing
    case EACCES:
    case EPERM:
    case EINVAL:
      return kAccessDenied;
    default:  // ENOSPC, EDQUOT, EFBIG, EIO ...
      return kWriteFault;
  }
}

int OpenFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Only files and character devices are opened: a directory is "access denied", and a pipe or
// socket that happens to carry the name must not leave the program waiting for a writer.
// Only a regular file is one of the door's files: a device, a FIFO or a socket in its place
// (an ALLADS.ANS linked to /dev/zero by mistake) would be read for ever, or never answer.
uint16_t CheckOpened(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  // Opened without blocking only to get past a pipe; reads and writes wait as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// DOS refuses to write a file with the read-only attribute, whoever asks; here that is a file
// no one may write, so a program running as root is refused as well.
bool IsReadOnlyFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

// A file made to replace `path` takes the old file's owner and mode, as a file rewritten in
// place keeps them; a new name gets a new file's mode.
void TakeOwnerAndMode(int fd, const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  if (fchown(fd, info.st_uid, info.st_gid) != 0) {
    // Only root gives a file away; the group goes where this program is in it.
    [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), info.st_gid);
  }
  fchmod(fd, info.st_mode & 07777);  // after the owner, whose change drops set-id bits
}

// As many links in a row as the kernel follows in one name.
constexpr int kMaxLinksFollowed = 40;

// The file that `path` stands for: each link followed in turn, a relative one from the
// directory it lies in. A name that is no link is its own file.
uint16_t FollowLinks(std::string& path) {
  for (int followed = 0;; ++followed) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    if (followed == kMaxLinksFollowed) return OpenError(ELOOP);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) return OpenError(error.value());
    path = target.is_absolute() ? target.string()
                                : (std::filesystem::path(path).parent_path() / target).string();
  }
}

// One try, never a wait: the program decides how long to wait for another program's lock.
uint16_t SetLock(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;  // from the start, to the end however far it grows
  int result;
  do {
    result = fcntl(fd, F_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  if (errno == EAGAIN || errno == EACCES) return kLockViolation;
  return kInvalidFunction;  // ENOLCK, EINVAL ...: this file system keeps no locks
}

}  // namespace

struct PosixDosFileSystem::ResolvedName {
  uint16_t error = 0;         // kFileNotFound when only the last part is missing
  std::string path;           // the Linux path; a missing last part stays as written
  bool no_file_part = false;  // the name ends in a separator
};

// Turns a DOS name into the Linux path of the entry it means, part by part: a part that
// exists as written is taken as it is, otherwise an entry of the same name in another case.
PosixDosFileSystem::ResolvedName PosixDosFileSystem::Resolve(std::string_view name) const {
  ResolvedName result;
  name = AsciizName(name);
  if (name.empty()) {
    result.error = kFileNotFound;
    return result;
  }
  std::string text;
  if (char letter; DriveOf(name, letter)) {
    const auto drive = drives_.find(letter);
    if (drive == drives_.end()) {
      result.error = kPathNotFound;
      return result;
    }
    // Each drive's current directory is its root: C:ADS.LOG is C:\ADS.LOG.
    text = drive->second + "/";
    name.remove_prefix(2);
  }
  const size_t dos_part = text.size();
  text.append(name);
  for (size_t i = dos_part; i < text.size(); ++i) {
    if (text[i] == '\\') text[i] = '/';
  }
  result.no_file_part = text.back() == '/';
  if (text.front() == '/')
    result.path.push_back('/');  // the root; GCC 12 -O3 warns falsely on assigning "/"

  std::vector<std::string_view> parts;
  const std::string_view all(text);
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('/', start);
    if (end == std::string_view::npos) end = all.size();
    if (end > start) parts.push_back(all.substr(start, end - start));
    start = end + 1;
  }

  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size() && !result.no_file_part;
    std::string candidate = Join(result.path, part);
    struct stat info;
    if (part == "." || part == ".." || lstat(candidate.c_str(), &info) == 0) {
      result.path = std::move(candidate);
      continue;
    }
    if (errno != ENOENT) {
      // Not a question of case (a part that is a file, a directory we may not search, a
      // name too long): the rest goes as written and the call itself reports the cause.
      for (size_t j = i; j < parts.size(); ++j) result.path = Join(result.path, parts[j]);
      return result;
    }
    std::string found;
    if (FindOtherCase(result.path, part, found)) {
      result.path = Join(result.path, found);
      continue;
    }
    result.path = std::move(candidate);
    result.error = last ? kFileNotFound : kPathNotFound;
    return result;
  }
  return result;
}

// The name Create would give a new file: a missing last part as written.
uint16_t PosixDosFileSystem::ResolveForCreate(std::string_view name, std::string& path) const {
  const ResolvedName resolved = Resolve(name);
  if (resolved.error != 0 && resolved.error != kFileNotFound) return resolved.error;
  if (resolved.path.empty()) return kFileNotFound;
  if (resolved.no_file_part) return kPathNotFound;
  path = resolved.path;
  return 0;
}

// Where a replacement of `name` is made and put: a link there is followed, so that the file
// it stands for is replaced and the link stays.
uint16_t PosixDosFileSystem::ResolveReplaced(std::string_view name, std::string& path) const {
  if (const uint16_t error = ResolveForCreate(name, path); error != 0) return error;
  return FollowLinks(path);
}

void PosixDosFileSystem::MapDrive(char letter, const std::string& directory) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
  drives_[FoldCase(letter)] = error ? directory : absolute.string();
}

std::string PosixDosFileSystem::NameNote(std::string_view name) {
  name = AsciizName(name);
  char letter = 0;
  if (!DriveOf(name, letter) || drives_.contains(letter)) return {};
  const std::string drive{letter, ':'};
  return std::string(name) + ": drive " + drive + " is not mapped; map it with --drive=" + drive +
         "DIR";
}

PosixDosFileSystem::~PosixDosFileSystem() {
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

DosHandle PosixDosFileSystem::AddHandle(int fd) {
  for (size_t i = 0; i < fds_.size(); ++i) {
    if (fds_[i] < 0) {
      fds_[i] = fd;
      return kFirstHandle + static_cast<DosHandle>(i);
    }
  }
  fds_.push_back(fd);
  return kFirstHandle + static_cast<DosHandle>(fds_.size() - 1);
}

int PosixDosFileSystem::FdOf(DosHandle handle) const {
  if (handle == kStandardOutput) return STDOUT_FILENO;
  if (handle < kFirstHandle) return -1;
  const auto index = static_cast<size_t>(handle - kFirstHandle);
  return index < fds_.size() ? fds_[index] : -1;
}

uint16_t PosixDosFileSystem::Open(std::string_view name, DosAccess access, DosHandle& handle) {
  const ResolvedName resolved = Resolve(name);
  if (resolved.error != 0) return resolved.error;
  if (resolved.no_file_part) return kPathNotFound;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (access) {
    case DosAccess::Read:
      flags |= O_RDONLY;
      break;
    case DosAccess::Write:
      flags |= O_WRONLY;
      break;
    case DosAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  if (access != DosAccess::Read && IsReadOnlyFile(resolved.path)) return kAccessDenied;
  const int fd = OpenFile(resolved.path, flags);
  if (fd < 0) return OpenError(errno);
  if (const uint16_t error = CheckOpened(fd); error != 0) return error;
  handle = AddHandle(fd);
  return 0;
}

uint16_t PosixDosFileSystem::Create(std::string_view name, DosHandle& handle) {
  // A missing last part is what Create makes; it keeps the name as written.
  std::string path;
  if (const uint16_t error = ResolveForCreate(name, path); error != 0) return error;
  if (IsReadOnlyFile(path)) return kAccessDenied;
  const int fd = OpenFile(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == EROFS) return kWriteProtected;
    if (errno == ENOSPC || errno == EDQUOT) return kAccessDenied;  // DOS: directory full
    return OpenError(errno);
  }
  if (const uint16_t error = CheckOpened(fd); error != 0) return error;
  handle = AddHandle(fd);
  return 0;
}

uint16_t PosixDosFileSystem::Read(DosHandle handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  const int fd = FdOf(handle);
  if (fd < 0) return kBadHandle;
  // Like DOS, a read comes short only at the end of the file.
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = read(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF || errno == EISDIR || errno == EINVAL) return kAccessDenied;
      return kReadFault;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t PosixDosFileSystem::Write(DosHandle handle, const void* buffer, size_t count,
                                   size_t& done) {
  done = 0;
  const int fd = FdOf(handle);
  if (fd < 0) return kBadHandle;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WriteError(errno);
    }
    if (n == 0) return kWriteFault;
    done += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t PosixDosFileSystem::Seek(DosHandle handle, int64_t offset, DosSeekFrom from,
                                  int64_t& position) {
  const int fd = FdOf(handle);
  if (fd < 0) return kBadHandle;
  int whence = SEEK_SET;
  if (from == DosSeekFrom::Current) whence = SEEK_CUR;
  if (from == DosSeekFrom::End) whence = SEEK_END;
  const off_t result = lseek(fd, static_cast<off_t>(offset), whence);
  if (result < 0) return kSeekError;
  position = static_cast<int64_t>(result);
  return 0;
}

uint16_t PosixDosFileSystem::Truncate(DosHandle handle) {
  const int fd = FdOf(handle);
  if (fd < 0) return kBadHandle;
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return kSeekError;
  int result;
  do {
    result = ftruncate(fd, position);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : WriteError(errno);
}

uint16_t PosixDosFileSystem::Close(DosHandle handle) {
  const int fd = handle < kFirstHandle ? -1 : FdOf(handle);  // a standard handle stays open
  if (fd < 0) return kBadHandle;
  fds_[static_cast<size_t>(handle - kFirstHandle)] = -1;
  // The descriptor is gone whatever close says; only a late write failure is worth telling.
  if (close(fd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT)) return kWriteFault;
  return 0;
}

bool PosixDosFileSystem::Exists(std::string_view name) {
  const ResolvedName resolved = Resolve(name);
  if (resolved.error != 0) return false;
  struct stat info;
  if (resolved.no_file_part)
    return stat(resolved.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return lstat(resolved.path.c_str(), &info) == 0;
}

uint16_t PosixDosFileSystem::Attributes(std::string_view name, uint8_t& attributes) {
  const ResolvedName resolved = Resolve(name);
  if (resolved.error != 0) return resolved.error;
  struct stat info;
  if (stat(resolved.path.c_str(), &info) != 0) return OpenError(errno);
  if (S_ISDIR(info.st_mode)) {
    attributes = dos_attribute::kDirectory;
  } else if (S_ISREG(info.st_mode)) {
    attributes = dos_attribute::kArchive;
    if (IsReadOnlyFile(resolved.path)) attributes |= dos_attribute::kReadOnly;
  } else {
    attributes = dos_attribute::kDevice;
  }
  if (resolved.no_file_part && !S_ISDIR(info.st_mode)) return kPathNotFound;
  return 0;
}

uint16_t PosixDosFileSystem::Lock(DosHandle handle) {
  const int fd = FdOf(handle);
  return fd < 0 ? kBadHandle : SetLock(fd, F_WRLCK);
}

uint16_t PosixDosFileSystem::Unlock(DosHandle handle) {
  const int fd = FdOf(handle);
  return fd < 0 ? kBadHandle : SetLock(fd, F_UNLCK);
}

uint16_t PosixDosFileSystem::CreateBeside(std::string_view name, DosHandle& handle,
                                          std::string& created) {
  std::string path;
  if (const uint16_t error = ResolveReplaced(name, path); error != 0) return error;
  // DOS does not create over a read-only file, so a replacement must not get past one either.
  if (IsReadOnlyFile(path)) return kAccessDenied;
  DeleteLeftovers(name);
  std::string pattern = path + ".XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == EROFS) return kWriteProtected;
    return OpenError(errno);
  }
  TakeOwnerAndMode(fd, path);
  created = pattern;
  handle = AddHandle(fd);
  return 0;
}

// CreateBeside's names: the file's own and a full stop with six letters or digits after it,
// beside the file a link stands for and, where earlier versions made them, beside the link.
void PosixDosFileSystem::DeleteLeftovers(std::string_view name) {
  std::string path;
  if (ResolveForCreate(name, path) != 0) return;
  DeleteLeftoversBeside(path);
  if (std::string target = path; FollowLinks(target) == 0 && target != path)
    DeleteLeftoversBeside(target);
}

void PosixDosFileSystem::DeleteLeftoversBeside(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string own = file.filename().string() + ".";
  const std::string directory = file.has_parent_path() ? file.parent_path().string() : ".";
  DIR* entries = opendir(directory.c_str());
  if (entries == nullptr) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    const std::string_view found(entry->d_name);
    if (found.size() != own.size() + 6 || !found.starts_with(own)) continue;
    const std::string_view tail = found.substr(own.size());
    if (!std::ranges::all_of(tail, [](unsigned char c) { return std::isalnum(c) != 0; })) continue;
    const std::string leftover = directory + "/" + std::string(found);
    struct stat status = {};
    if (lstat(leftover.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (now - status.st_mtime < kLeftoverAge) continue;
    unlink(leftover.c_str());
  }
  closedir(entries);
}

uint16_t PosixDosFileSystem::Replace(std::string_view from, std::string_view to) {
  const ResolvedName source = Resolve(from);
  if (source.error != 0) return source.error;
  std::string target;
  if (const uint16_t error = ResolveReplaced(to, target); error != 0) return error;
  if (rename(source.path.c_str(), target.c_str()) != 0) return OpenError(errno);
  return 0;
}

uint16_t PosixDosFileSystem::Delete(std::string_view name) {
  const ResolvedName resolved = Resolve(name);
  if (resolved.error != 0) return resolved.error;
  if (unlink(resolved.path.c_str()) != 0) return OpenError(errno);
  return 0;
}

}  // namespace vek
