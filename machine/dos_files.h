// The file services of DOS (interrupt 21h, functions 3Ch to 42h, 4Eh and 5Ch) as the run
// time calls them. Each operation gives 0 or the DOS error code of the failure (2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, 6 bad handle, ...).
// Names are DOS names: a backslash separates directories and case does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// The errors the file services give: DOS's own numbers, and for a read or write that fails
// and a disk that is write-protected the run time's numbers, as it reports them.
namespace dos_error {
inline constexpr uint16_t kInvalidFunction = 1;  // e.g. a lock where the file system has none
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kBadHandle = 6;
inline constexpr uint16_t kSeekError = 25;
inline constexpr uint16_t kLockViolation = 33;
inline constexpr uint16_t kReadFault = 100;
inline constexpr uint16_t kWriteFault = 101;
inline constexpr uint16_t kWriteProtected = 150;
}  // namespace dos_error

using DosHandle = int;

// The standard handles every DOS program starts with; the files a program opens come after.
inline constexpr DosHandle kStandardOutput = 1;

// The attributes of a directory entry, as function 4300h gives them.
namespace dos_attribute {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;  // a file of the disk
inline constexpr uint8_t kDevice = 0x40;   // a name that is no file of the disk (a device)
}  // namespace dos_attribute

enum class DosAccess { Read, Write, ReadWrite };
enum class DosSeekFrom { Start, Current, End };

class DosFileSystem {
 public:
  virtual ~DosFileSystem() = default;

  virtual uint16_t Open(std::string_view name, DosAccess access, DosHandle& handle) = 0;
  // Creates the file, or empties it when it exists; open for reading and writing.
  virtual uint16_t Create(std::string_view name, DosHandle& handle) = 0;
  virtual uint16_t Read(DosHandle handle, void* buffer, size_t count, size_t& done) = 0;
  virtual uint16_t Write(DosHandle handle, const void* buffer, size_t count, size_t& done) = 0;
  virtual uint16_t Seek(DosHandle handle, int64_t offset, DosSeekFrom from, int64_t& position) = 0;
  // Cuts the file at the current position (a write of zero bytes under DOS).
  virtual uint16_t Truncate(DosHandle handle) = 0;
  virtual uint16_t Close(DosHandle handle) = 0;
  // A directory search for the name that accepts entries of any attribute.
  virtual bool Exists(std::string_view name) = 0;
  // The attributes of the entry (function 4300h): 0, or 2 and 3 as Open gives them.
  virtual uint16_t Attributes(std::string_view /*name*/, uint8_t& /*attributes*/) {
    return dos_error::kInvalidFunction;
  }

  // The one lock on the whole file, shared by every program that opens it (other nodes on
  // this machine or, through a network file system, on others). Lock tries once, as DOS
  // function 5Ch does: 33 (lock violation) while another program holds it, 1 (invalid
  // function) where the file system has no locks.
  virtual uint16_t Lock(DosHandle handle) = 0;
  virtual uint16_t Unlock(DosHandle handle) = 0;

  // Creates a file of a name of its own in the directory `name` is in, open for reading and
  // writing, to take the place of `name` later, with the owner and permissions of the file
  // there; `created` is its name. Where `name` is a link, all of this is about the file the
  // link stands for, so that the link stays and every name for that file sees the new one.
  virtual uint16_t CreateBeside(std::string_view name, DosHandle& handle, std::string& created) = 0;
  // Puts the file `from` in the place of `to` in one step: a reader sees the old file or the
  // new one, never a part. `to` is found as Create finds a name, and a link there followed.
  virtual uint16_t Replace(std::string_view from, std::string_view to) = 0;
  // Deletes what a replacement of `name` that never took its place (its program was killed)
  // left beside it: files CreateBeside made for `name` that have not changed for
  // kLeftoverAge, so that a replacement still being written is not touched.
  static constexpr int kLeftoverAge = 60;  // seconds
  virtual void DeleteLeftovers(std::string_view /*name*/) {}
  virtual uint16_t Delete(std::string_view name) = 0;

  // A line for the sysop when a name cannot work on this machine for a cause DOS did not
  // have (a drive letter that no directory stands for); empty for every other name.
  virtual std::string NameNote(std::string_view /*name*/) { return {}; }
};

}  // namespace vek
