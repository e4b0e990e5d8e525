#include "runtime/text_file.h"

#include <algorithm>
#include <cstring>

#include "machine/host.h"
#include "runtime/program.h"

namespace vek {
namespace {

constexpr char kEndMark = 0x1A;
// Append looks for the end mark in the last block of this size, as the DOS run time did.
constexpr size_t kEndMarkBlock = 128;

constexpr uint16_t kReadFault = 100;
constexpr uint16_t kWriteFault = 101;
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kNotOpenForInput = 104;
constexpr uint16_t kNotOpenForOutput = 105;
constexpr uint16_t kWriteProtected = 150;

// A line longer than this is cut. A CR right before the LF of a shorter line is among the
// bytes kept, so it can be dropped.
constexpr size_t kLineLimit = String255::kCapacity;

}  // namespace

TextFile::~TextFile() {
  if (mode_ == Mode::Closed) return;
  // Half a block is never written, and a replacement not closed replaces nothing.
  if (mode_ == Mode::Output && !in_block_ && replacing_.empty()) FlushBuffer();
  files_->Close(handle_);
  if (!replacing_.empty()) files_->Delete(replacing_);
}

void TextFile::Assign(std::string_view name) {
  name_.assign(name);
}

uint16_t TextFile::Open(OpenKind kind) {
  // Opening a file that is open closes it first.
  if (mode_ != Mode::Closed) {
    if (const uint16_t error = CloseFile(); error != 0) return error;
  }
  DosFileSystem& files = TheHost().Files();
  DosHandle handle = -1;
  uint16_t error = 0;
  switch (kind) {
    case OpenKind::Reset:
      error = files.Open(name_, DosAccess::Read, handle);
      break;
    case OpenKind::Rewrite:
      error = files.Create(name_, handle);
      break;
    case OpenKind::Append:
      // Read and write: the last block is read to find the end mark.
      error = files.Open(name_, DosAccess::ReadWrite, handle);
      break;
    case OpenKind::Replacing:
      error = files.CreateBeside(name_, handle, replacing_);
      break;
  }
  if (error != 0) return error;
  files_ = &files;
  handle_ = handle;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  position_ = 0;
  end_of_data_ = false;
  if (kind == OpenKind::Append) {
    if (const uint16_t cut_error = CutAtEndMark(); cut_error != 0) {
      files.Close(handle);
      files_ = nullptr;
      handle_ = -1;
      return cut_error;
    }
  }
  mode_ = kind == OpenKind::Reset ? Mode::Input : Mode::Output;
  return 0;
}

// Text appended after an end mark would never be read, so the file is cut at the first 1Ah of
// its last block, and writing goes on from the end.
uint16_t TextFile::CutAtEndMark() {
  int64_t size = 0;
  if (const uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::End, size); error != 0) {
    return error;
  }
  const int64_t start = std::max<int64_t>(0, size - static_cast<int64_t>(kEndMarkBlock));
  int64_t position = 0;
  if (const uint16_t error = files_->Seek(handle_, start, DosSeekFrom::Start, position);
      error != 0) {
    return error;
  }
  char block[kEndMarkBlock];
  size_t done = 0;
  if (files_->Read(handle_, block, static_cast<size_t>(size - start), done) != 0) {
    return kReadFault;
  }
  const void* mark = std::memchr(block, kEndMark, done);
  if (mark == nullptr) return files_->Seek(handle_, 0, DosSeekFrom::End, position);
  const int64_t cut = start + (static_cast<const char*>(mark) - block);
  if (const uint16_t error = files_->Seek(handle_, cut, DosSeekFrom::Start, position); error != 0) {
    return error;
  }
  const uint16_t error = files_->Truncate(handle_);
  return error == kWriteProtected ? kWriteProtected : (error == 0 ? 0 : kWriteFault);
}

uint16_t TextFile::CloseFile() {
  if (in_block_) buffer_.clear();  // a block not ended is not written
  in_block_ = false;
  uint16_t error = mode_ == Mode::Output ? FlushBuffer() : 0;
  const uint16_t close_error = files_->Close(handle_);
  if (error == 0) error = close_error;
  if (!replacing_.empty()) {
    if (error == 0) error = files_->Replace(replacing_, name_);
    if (error != 0) files_->Delete(replacing_);
    replacing_.clear();
  }
  mode_ = Mode::Closed;
  files_ = nullptr;
  handle_ = -1;
  buffer_.clear();
  position_ = 0;
  end_of_data_ = false;
  return error;
}

uint16_t TextFile::FillBuffer() {
  buffer_.resize(kBufferSize);
  size_t done = 0;
  const uint16_t error = files_->Read(handle_, buffer_.data(), kBufferSize, done);
  position_ = 0;
  if (error != 0) {
    buffer_.clear();
    return kReadFault;
  }
  buffer_.resize(done);
  if (done == 0) {
    end_of_data_ = true;
    return 0;
  }
  // Nothing after the end mark is ever read.
  if (const size_t mark = buffer_.find(kEndMark); mark != std::string::npos) {
    buffer_.resize(mark);
    end_of_data_ = true;
  }
  return 0;
}

uint16_t TextFile::FlushBuffer() {
  if (buffer_.empty()) return 0;
  size_t done = 0;
  const uint16_t error = files_->Write(handle_, buffer_.data(), buffer_.size(), done);
  const bool complete = error == 0 && done == buffer_.size();
  buffer_.clear();
  if (complete) return 0;
  return error == kWriteProtected ? kWriteProtected : kWriteFault;
}

bool TextFile::AtEnd(const void* caller) {
  if (position_ < buffer_.size()) return false;
  if (end_of_data_) return true;
  if (const uint16_t error = FillBuffer(); error != 0) Fail(error, caller);
  return position_ >= buffer_.size();
}

// A block is held whole in the buffer until it ends.
uint16_t TextFile::AppendBlock() {
  if (const uint16_t error = files_->Lock(handle_); error != 0) {
    buffer_.clear();
    return error;
  }
  int64_t start = 0;
  uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::End, start);
  if (error == 0) {
    error = FlushBuffer();
    if (error != 0) {
      int64_t position = 0;
      files_->Seek(handle_, start, DosSeekFrom::Start, position);
      files_->Truncate(handle_);
    }
  }
  buffer_.clear();
  files_->Unlock(handle_);
  return error;
}

void TextFile::Put(std::string_view text, const void* caller) {
  if (in_block_) {
    buffer_.append(text);
    return;
  }
  while (!text.empty()) {
    const size_t count = std::min(kBufferSize - buffer_.size(), text.size());
    buffer_.append(text.substr(0, count));
    text.remove_prefix(count);
    if (buffer_.size() >= kBufferSize) {
      if (const uint16_t error = FlushBuffer(); error != 0) Fail(error, caller);
    }
  }
}

void TextFile::CheckInput(const void* caller) {
  if (mode_ == Mode::Closed) Fail(kFileNotOpen, caller);
  if (mode_ != Mode::Input) Fail(kNotOpenForInput, caller);
}

void TextFile::CheckOutput(const void* caller) {
  if (mode_ == Mode::Closed) Fail(kFileNotOpen, caller);
  if (mode_ != Mode::Output) Fail(kNotOpenForOutput, caller);
}

void TextFile::Fail(uint16_t error, const void* caller) {
  RunErrorAt(error, caller);
}

// Each checked operation reports its failure at the address of the code that called it, so
// none of them may be inlined into another.

[[gnu::noinline]] void TextFile::Reset() {
  if (const uint16_t error = Open(OpenKind::Reset); error != 0) {
    Fail(error, __builtin_return_address(0));
  }
}

[[gnu::noinline]] void TextFile::Rewrite() {
  if (const uint16_t error = Open(OpenKind::Rewrite); error != 0) {
    Fail(error, __builtin_return_address(0));
  }
}

[[gnu::noinline]] void TextFile::Append() {
  if (const uint16_t error = Open(OpenKind::Append); error != 0) {
    Fail(error, __builtin_return_address(0));
  }
}

[[gnu::noinline]] void TextFile::RewriteReplacing() {
  if (const uint16_t error = Open(OpenKind::Replacing); error != 0) {
    Fail(error, __builtin_return_address(0));
  }
}

[[gnu::noinline]] void TextFile::BeginBlock() {
  const void* caller = __builtin_return_address(0);
  CheckOutput(caller);
  if (const uint16_t error = FlushBuffer(); error != 0) Fail(error, caller);
  in_block_ = true;
}

[[gnu::noinline]] void TextFile::EndBlock() {
  const void* caller = __builtin_return_address(0);
  CheckOutput(caller);
  if (!in_block_) return;
  in_block_ = false;
  if (const uint16_t error = AppendBlock(); error != 0) Fail(error, caller);
}

uint16_t TextFile::TryReset() {
  return Open(OpenKind::Reset);
}
uint16_t TextFile::TryRewrite() {
  return Open(OpenKind::Rewrite);
}
uint16_t TextFile::TryAppend() {
  return Open(OpenKind::Append);
}
uint16_t TextFile::TryRewriteReplacing() {
  return Open(OpenKind::Replacing);
}
uint16_t TextFile::TryClose() {
  return mode_ == Mode::Closed ? kFileNotOpen : CloseFile();
}

[[gnu::noinline]] void TextFile::Close() {
  const void* caller = __builtin_return_address(0);
  if (mode_ == Mode::Closed) Fail(kFileNotOpen, caller);
  if (const uint16_t error = CloseFile(); error != 0) Fail(error, caller);
}

[[gnu::noinline]] void TextFile::Flush() {
  const void* caller = __builtin_return_address(0);
  if (mode_ == Mode::Closed) Fail(kFileNotOpen, caller);
  if (mode_ != Mode::Output) return;  // nothing is buffered for writing
  if (const uint16_t error = FlushBuffer(); error != 0) Fail(error, caller);
}

[[gnu::noinline]] bool TextFile::Eof() {
  const void* caller = __builtin_return_address(0);
  CheckInput(caller);
  return AtEnd(caller);
}

[[gnu::noinline]] String255 TextFile::ReadLine() {
  const void* caller = __builtin_return_address(0);
  CheckInput(caller);
  std::string kept;
  size_t length = 0;  // of the whole line, before the LF
  bool ended_by_line_feed = false;
  while (!AtEnd(caller)) {
    const char* begin = buffer_.data() + position_;
    const size_t available = buffer_.size() - position_;
    const auto* line_feed = static_cast<const char*>(std::memchr(begin, '\n', available));
    const size_t count = line_feed != nullptr ? static_cast<size_t>(line_feed - begin) : available;
    kept.append(begin, std::min(count, kLineLimit - kept.size()));
    length += count;
    position_ += count;
    if (line_feed != nullptr) {
      ++position_;
      ended_by_line_feed = true;
      break;
    }
  }
  if (ended_by_line_feed && length == kept.size() && !kept.empty() && kept.back() == '\r') {
    kept.pop_back();
  }
  return String255(kept);
}

[[gnu::noinline]] char TextFile::ReadChar() {
  const void* caller = __builtin_return_address(0);
  CheckInput(caller);
  if (AtEnd(caller)) return kEndMark;
  return buffer_[position_++];
}

[[gnu::noinline]] void TextFile::Write(std::string_view text) {
  const void* caller = __builtin_return_address(0);
  CheckOutput(caller);
  Put(text, caller);
}

[[gnu::noinline]] void TextFile::WriteLine(std::string_view text) {
  const void* caller = __builtin_return_address(0);
  CheckOutput(caller);
  Put(text, caller);
  Put("\r\n", caller);
}

}  // namespace vek
