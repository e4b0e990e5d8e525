// A file system that fails on purpose, over the real one: a named file whose disk fills up
// after a number of bytes, or that cannot be opened for writing; or no locks at all. Names are
// compared as the program passes them. It can also let a test look at the disk after each
// change, as a program killed right then would leave it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace vek {

class FaultyFiles final : public DosFileSystem {
 public:
  static constexpr uint16_t kDiskWriteError = 101;

  explicit FaultyFiles(DosFileSystem& real) : real_(real) {}

  // The file may grow by `room` bytes more in all; a write that would grow it further stops
  // there and fails, as on a full disk. Bytes the file already has can always be written.
  void DiskFullAfter(std::string name, size_t room) { room_[std::move(name)] = room; }
  // Opening the existing file for writing fails with `error`; creating it still works.
  void RefuseOpeningToWrite(std::string name, uint16_t error) { refused_[std::move(name)] = error; }
  // Called after each create, write, cut, replacement and deletion.
  void AfterEachChange(std::function<void()> seen) { seen_ = std::move(seen); }
  // Every lock call fails as on a file system that keeps no locks (NFS without its lock
  // daemon: ENOLCK), whatever locks other programs hold.
  void KeepNoLocks() { no_locks_ = true; }

  uint16_t Open(std::string_view name, DosAccess access, DosHandle& handle) override {
    if (access != DosAccess::Read) {
      if (const uint16_t error = Refused(name); error != 0) return error;
    }
    const uint16_t error = real_.Open(name, access, handle);
    if (error == 0) names_[handle] = std::string(name);
    return error;
  }
  uint16_t Create(std::string_view name, DosHandle& handle) override {
    const uint16_t error = real_.Create(name, handle);
    if (error == 0) names_[handle] = std::string(name);
    return Changed(error);
  }
  uint16_t Write(DosHandle handle, const void* buffer, size_t count, size_t& done) override {
    return Changed(WriteWithin(handle, buffer, count, done));
  }
  uint16_t Close(DosHandle handle) override {
    names_.erase(handle);
    return real_.Close(handle);
  }

  uint16_t Read(DosHandle h, void* b, size_t c, size_t& d) override {
    return real_.Read(h, b, c, d);
  }
  uint16_t Seek(DosHandle h, int64_t o, DosSeekFrom f, int64_t& p) override {
    return real_.Seek(h, o, f, p);
  }
  uint16_t Truncate(DosHandle h) override { return Changed(real_.Truncate(h)); }
  bool Exists(std::string_view n) override { return real_.Exists(n); }
  uint16_t Lock(DosHandle h) override {
    return no_locks_ ? dos_error::kInvalidFunction : real_.Lock(h);
  }
  uint16_t Unlock(DosHandle h) override {
    return no_locks_ ? dos_error::kInvalidFunction : real_.Unlock(h);
  }
  // A replacement made beside a file counts against that file's room.
  uint16_t CreateBeside(std::string_view name, DosHandle& handle, std::string& created) override {
    const uint16_t error = real_.CreateBeside(name, handle, created);
    if (error == 0) names_[handle] = std::string(name);
    return error;
  }
  uint16_t Replace(std::string_view from, std::string_view to) override {
    return Changed(real_.Replace(from, to));
  }
  uint16_t Delete(std::string_view n) override { return Changed(real_.Delete(n)); }
  void DeleteLeftovers(std::string_view n) override { real_.DeleteLeftovers(n); }
  std::string NameNote(std::string_view n) override { return real_.NameNote(n); }

 private:
  uint16_t WriteWithin(DosHandle handle, const void* buffer, size_t count, size_t& done) {
    const auto file = names_.find(handle);
    const auto room = file == names_.end() ? room_.end() : room_.find(file->second);
    if (room == room_.end()) return real_.Write(handle, buffer, count, done);
    int64_t position = 0, size = 0, back = 0;
    real_.Seek(handle, 0, DosSeekFrom::Current, position);
    real_.Seek(handle, 0, DosSeekFrom::End, size);
    real_.Seek(handle, position, DosSeekFrom::Start, back);
    const size_t inside = static_cast<size_t>(std::max<int64_t>(0, size - position));
    const size_t fits = std::min(count, inside + room->second);
    const uint16_t error = real_.Write(handle, buffer, fits, done);
    room->second -= done > inside ? done - inside : 0;
    return error != 0 || fits < count ? kDiskWriteError : 0;
  }
  uint16_t Changed(uint16_t error) {
    if (seen_) seen_();
    return error;
  }
  uint16_t Refused(std::string_view name) const {
    const auto refused = refused_.find(std::string(name));
    return refused == refused_.end() ? 0 : refused->second;
  }

  DosFileSystem& real_;
  std::map<std::string, size_t> room_;
  std::map<std::string, uint16_t> refused_;
  std::map<DosHandle, std::string> names_;
  std::function<void()> seen_;
  bool no_locks_ = false;
};

}  // namespace vek
