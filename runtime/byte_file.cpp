#include "runtime/byte_file.h"

#include "machine/host.h"
#include "runtime/program.h"

namespace vek {
namespace {

using dos_error::kReadFault;
constexpr uint16_t kFileNotOpen = 103;

}  // namespace

ByteFile::~ByteFile() {
  if (handle_ >= 0) files_->Close(handle_);
}

void ByteFile::Assign(std::string_view name) {
  name_.assign(name);
}

uint16_t ByteFile::Open(DosAccess access) {
  // Opening a file that is open closes it first.
  if (handle_ >= 0) {
    files_->Close(handle_);
    files_ = nullptr;
    handle_ = -1;
  }
  DosFileSystem& files = TheHost().Files();
  DosHandle handle = -1;
  if (const uint16_t error = files.Open(name_, access, handle); error != 0) return error;
  files_ = &files;
  handle_ = handle;
  return 0;
}

// A read that the system cuts short is tried again until the data ends.
uint16_t ByteFile::ReadSome(void* buffer, size_t count, size_t& done) {
  done = 0;
  while (done < count) {
    size_t got = 0;
    if (files_->Read(handle_, static_cast<char*>(buffer) + done, count - done, got) != 0) {
      return kReadFault;
    }
    if (got == 0) break;
    done += got;
  }
  return 0;
}

void ByteFile::CheckOpen(const void* caller) {
  if (handle_ < 0) Fail(kFileNotOpen, caller);
}

void ByteFile::Fail(uint16_t error, const void* caller, bool opening) {
  std::string note = TheHost().Files().NameNote(name_);
  // The number alone does not say which of the door's files would not open.
  if (note.empty() && opening) note = std::string(kFileNote) + name_;
  RunErrorAt(error, caller, note);
}

// Each checked operation reports its failure at the address of the code that called it, so
// none of them may be inlined into another.

[[gnu::noinline]] void ByteFile::Reset(DosAccess access) {
  if (const uint16_t error = Open(access); error != 0)
    Fail(error, __builtin_return_address(0), true);
}

uint16_t ByteFile::TryReset(DosAccess access) {
  return Open(access);
}

[[gnu::noinline]] void ByteFile::Close() {
  const void* caller = __builtin_return_address(0);
  CheckOpen(caller);
  const uint16_t error = files_->Close(handle_);
  files_ = nullptr;
  handle_ = -1;
  if (error != 0) Fail(error, caller);
}

[[gnu::noinline]] void ByteFile::Read(void* buffer, size_t count) {
  const void* caller = __builtin_return_address(0);
  CheckOpen(caller);
  size_t done = 0;
  if (ReadSome(buffer, count, done) != 0 || done != count) Fail(kReadFault, caller);
}

}  // namespace vek
