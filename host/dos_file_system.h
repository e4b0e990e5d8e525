// DOS file services on the Linux file system: backslashes separate directories, every part
// of a path is found whatever its case, and errno values become DOS error codes. A drive
// letter stands for the Linux directory mapped to it, as in a DOS emulator; a file that no one
// may write carries the read-only attribute.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "machine/dos_files.h"

namespace vek {

class PosixDosFileSystem final : public DosFileSystem {
 public:
  PosixDosFileSystem() = default;
  ~PosixDosFileSystem() override;  // closes every handle still open
  PosixDosFileSystem(const PosixDosFileSystem&) = delete;
  PosixDosFileSystem& operator=(const PosixDosFileSystem&) = delete;

  uint16_t Open(std::string_view name, DosAccess access, DosHandle& handle) override;
  uint16_t Create(std::string_view name, DosHandle& handle) override;
  uint16_t Read(DosHandle handle, void* buffer, size_t count, size_t& done) override;
  uint16_t Write(DosHandle handle, const void* buffer, size_t count, size_t& done) override;
  uint16_t Seek(DosHandle handle, int64_t offset, DosSeekFrom from, int64_t& position) override;
  uint16_t Truncate(DosHandle handle) override;
  uint16_t Close(DosHandle handle) override;
  bool Exists(std::string_view name) override;
  // A pipe, a socket or a device is kDevice: nothing the door may keep its files in.
  uint16_t Attributes(std::string_view name, uint8_t& attributes) override;
  uint16_t Lock(DosHandle handle) override;
  uint16_t Unlock(DosHandle handle) override;
  uint16_t CreateBeside(std::string_view name, DosHandle& handle, std::string& created) override;
  uint16_t Replace(std::string_view from, std::string_view to) override;
  uint16_t Delete(std::string_view name) override;
  void DeleteLeftovers(std::string_view name) override;
  std::string NameNote(std::string_view name) override;

  // Names on drive `letter` (A to Z, either case) are found under `directory` from now on.
  void MapDrive(char letter, const std::string& directory);

 private:
  struct ResolvedName;
  ResolvedName Resolve(std::string_view name) const;
  uint16_t ResolveForCreate(std::string_view name, std::string& path) const;
  uint16_t ResolveReplaced(std::string_view name, std::string& path) const;
  void DeleteLeftoversBeside(const std::string& path);
  DosHandle AddHandle(int fd);
  int FdOf(DosHandle handle) const;  // -1 for a handle that is not open

  std::vector<int> fds_;                // by handle minus the first handle; -1 where free
  std::map<char, std::string> drives_;  // upper-case letter -> Linux directory
};

}  // namespace vek
