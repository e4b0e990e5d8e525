// A file system that passes every call to the real one except the failures a test plants:
// a file that cannot be made, a write that does not reach the disk, a replacement refused.
#pragma once

#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace vek {

struct PlantedFailures {
  uint16_t Create = 0;   // Create and CreateBeside
  uint16_t Write = 0;    // every write, nothing written
  uint16_t Replace = 0;  // Replace
};

class FailingFiles final : public DosFileSystem {
 public:
  FailingFiles(DosFileSystem& real, PlantedFailures failures)
      : CreateError(failures.Create),
        WriteError(failures.Write),
        ReplaceError(failures.Replace),
        real_(real) {}

  const uint16_t CreateError, WriteError, ReplaceError;

  uint16_t Open(std::string_view n, DosAccess a, DosHandle& h) override {
    return real_.Open(n, a, h);
  }
  uint16_t Create(std::string_view n, DosHandle& h) override {
    return CreateError != 0 ? CreateError : real_.Create(n, h);
  }
  uint16_t Read(DosHandle h, void* b, size_t c, size_t& d) override {
    return real_.Read(h, b, c, d);
  }
  uint16_t Write(DosHandle h, const void* b, size_t c, size_t& d) override {
    d = 0;
    return WriteError != 0 ? WriteError : real_.Write(h, b, c, d);
  }
  uint16_t Seek(DosHandle h, int64_t o, DosSeekFrom f, int64_t& p) override {
    return real_.Seek(h, o, f, p);
  }
  uint16_t Truncate(DosHandle h) override { return real_.Truncate(h); }
  uint16_t Close(DosHandle h) override { return real_.Close(h); }
  bool Exists(std::string_view n) override { return real_.Exists(n); }
  uint16_t Lock(DosHandle h) override { return real_.Lock(h); }
  uint16_t Unlock(DosHandle h) override { return real_.Unlock(h); }
  uint16_t CreateBeside(std::string_view n, DosHandle& h, std::string& c) override {
    return CreateError != 0 ? CreateError : real_.CreateBeside(n, h, c);
  }
  uint16_t Replace(std::string_view f, std::string_view t) override {
    return ReplaceError != 0 ? ReplaceError : real_.Replace(f, t);
  }
  uint16_t Delete(std::string_view n) override { return real_.Delete(n); }

 private:
  DosFileSystem& real_;
};

}  // namespace vek
