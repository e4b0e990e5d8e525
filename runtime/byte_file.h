// Untyped files as the run time gave them: bytes read in blocks, no line structure, no end
// mark. Used for binary records such as a BBS's drop file.
//
// Every operation is checked as in TextFile: a failure ends the program with the run-time
// error of the cause, at the address of the code that called the operation. The Try form of
// opening gives the error number instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace vek {

class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();  // closes a file still open
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return handle_ >= 0; }

  // Opens an existing file. The run time's default asks for reading and writing; a file that
  // is only read is better opened for reading, so a read-only drop file still opens.
  void Reset(DosAccess access = DosAccess::ReadWrite);
  uint16_t TryReset(DosAccess access = DosAccess::ReadWrite);
  void Close();

  // Reads exactly count bytes, as reading one record; a file that ends first is a read error.
  void Read(void* buffer, size_t count);

 private:
  uint16_t Open(DosAccess access);
  uint16_t ReadSome(void* buffer, size_t count, size_t& done);
  void CheckOpen(const void* caller);
  // Opening: the file would not open, and the report names it.
  [[noreturn]] void Fail(uint16_t error, const void* caller, bool opening = false);

  std::string name_;
  DosFileSystem* files_ = nullptr;  // the file system the handle belongs to
  DosHandle handle_ = -1;
};

}  // namespace vek
