#include "runtime/text_file.h"

#include <algorithm>
#include <cstring>

#include "machine/host.h"
#include "machine/interrupts.h"
#include "runtime/crt.h"
#include "runtime/program.h"
#include "runtime/undo_journal.h"

namespace vek {
namespace {

constexpr char kEndMark = 0x1A;

using dos_error::kFileNotFound;
using dos_error::kInvalidFunction;
using dos_error::kLockViolation;
using dos_error::kReadFault;
using dos_error::kWriteFault;
using dos_error::kWriteProtected;
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kNotOpenForInput = 104;
constexpr uint16_t kNotOpenForOutput = 105;

// A line longer than this is cut. A CR right before the LF of a shorter line is among the
// bytes kept, so it can be dropped.
constexpr size_t kLineLimit = String255::kCapacity;

uint16_t WriteFailure(uint16_t error) {
  return error == kWriteProtected ? kWriteProtected : kWriteFault;
}

}  // namespace

TextFile::~TextFile() {
  if (mode_ == Mode::Closed) return;
  if (locked_) {
    TakeBack();
    files_->Unlock(handle_);
  } else if (mode_ == Mode::Output && !in_block_ && kind_ == OpenKind::Rewrite) {
    FlushBuffer();  // an Append file's text would need the lock, and nothing may wait here
  }
  files_->Close(handle_);
  if (created_ && !kept_) files_->Delete(name_);
  // A replacement not closed replaces nothing.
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
  lines_read_ = 0;
  first_line_past_end_ = 0;
  DosFileSystem& files = TheHost().Files();
  DosHandle handle = -1;
  uint16_t error = 0;
  bool created = false;
  switch (kind) {
    case OpenKind::Reset:
      error = files.Open(name_, DosAccess::Read, handle);
      break;
    case OpenKind::Rewrite:
      error = files.Create(name_, handle);
      break;
    case OpenKind::Append:
    case OpenKind::InPlace:
      // Read and write: a splice reads what it moves or replaces.
      error = files.Open(name_, DosAccess::ReadWrite, handle);
      if (error == kFileNotFound && kind == OpenKind::InPlace) {
        error = files.Create(name_, handle);
        created = error == 0;
      }
      break;
    case OpenKind::Replacing:
      error = files.CreateBeside(name_, handle, replacing_);
      break;
  }
  if (error != 0) return error;
  files_ = &files;
  handle_ = handle;
  kind_ = kind;
  mode_ = kind == OpenKind::Reset ? Mode::Input : Mode::Output;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  position_ = 0;
  end_of_data_ = false;
  in_block_ = false;
  locked_ = false;
  replaced_.clear();
  created_ = created;
  kept_ = false;
  in_place_due_ = kind == OpenKind::InPlace;  // even no text at all replaces the contents
  unread_ = 0;
  if (kind == OpenKind::Reset) {
    // A reader stops where the file ended when it opened, however fast it grows meanwhile.
    int64_t size = 0;
    int64_t start = 0;
    if (files.Seek(handle, 0, DosSeekFrom::End, size) == 0 &&
        files.Seek(handle, 0, DosSeekFrom::Start, start) == 0)
      unread_ = static_cast<uint64_t>(size);
  }
  return 0;
}

uint16_t TextFile::CloseFile() {
  if (in_block_) buffer_.clear();  // a block not ended is not written
  in_block_ = false;
  uint16_t error = mode_ == Mode::Output ? FlushBuffer() : 0;
  if (locked_) {
    // A close that fails ends the program: what the lock covered is taken back first.
    if (error != 0) TakeBack();
    ReleaseLock();
  }
  const uint16_t close_error = files_->Close(handle_);
  if (error == 0) error = close_error;
  if (created_ && !kept_) files_->Delete(name_);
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
  created_ = false;
  return error;
}

// Each block a reader takes gives the machine its turn: a long line or file read to its end
// still sees a stop or a hang-up.
uint16_t TextFile::FillBuffer() {
  Tick();
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kBufferSize, unread_));
  buffer_.resize(wanted);
  size_t done = 0;
  const uint16_t error = wanted == 0 ? 0 : files_->Read(handle_, buffer_.data(), wanted, done);
  unread_ -= done;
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

// Puts what is buffered into the file as the way it was opened wants: a Rewrite file at the
// position reached, an Append file before its end mark, a RewriteInPlace file in place of its
// contents (the buffer keeps the whole text, so a later flush puts all of it again).
uint16_t TextFile::FlushBuffer() {
  if (kind_ == OpenKind::InPlace) return in_place_due_ ? WriteOut() : 0;
  if (buffer_.empty()) return 0;
  if (kind_ == OpenKind::Append) {
    const uint16_t error = WriteOut();
    buffer_.clear();
    return error;
  }
  size_t done = 0;
  const uint16_t error = files_->Write(handle_, buffer_.data(), buffer_.size(), done);
  const bool complete = error == 0 && done == buffer_.size();
  buffer_.clear();
  return complete ? 0 : WriteFailure(error);
}

// The buffer as one splice, under the lock: the program's own when it holds it, else taken
// for this splice only.
uint16_t TextFile::WriteOut() {
  in_place_due_ = false;
  const bool held = locked_;
  if (!held) {
    if (const uint16_t error = TakeLock(nullptr); error != 0) return error;
  }
  int64_t position = 0;
  uint16_t error = 0;
  if (kind_ == OpenKind::Append) {
    error = FindEndMark(position);
  } else if (kind_ == OpenKind::Rewrite) {
    error = files_->Seek(handle_, 0, DosSeekFrom::End, position);
  }
  if (error == 0) error = Splice(position, buffer_, kind_ == OpenKind::Append);
  if (!held) ReleaseLock();
  return error;
}

uint16_t TextFile::TakeLock(void (*between_tries)()) {
  for (uint32_t waited = 0;; waited += kLockTry) {
    const uint16_t error = files_->Lock(handle_);
    if (error == 0 || error == kInvalidFunction) {
      locked_ = true;
      return 0;
    }
    if (error != kLockViolation || waited >= kLockPatience) return error;
    Delay(kLockTry);
    Tick();  // what the machine's interrupts would have done meanwhile, such as see a hang-up
    if (between_tries != nullptr) between_tries();
  }
}

// Letting go makes what the lock covered count.
void TextFile::ReleaseLock() {
  if (!replaced_.empty()) kept_ = true;
  replaced_.clear();
  files_->Unlock(handle_);
  locked_ = false;
}

// Where a reader stops: the first end mark, or the end of the file.
// The loops that read a file to its end go no further than it reached when they began (another
// node may be appending to it), and give the machine its turn between blocks, so that a stop
// or a hang-up is seen during a long read.
uint16_t TextFile::FindEndMark(int64_t& position) {
  int64_t size = 0;
  if (const uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::End, size); error != 0)
    return error;
  if (const uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::Start, position); error != 0)
    return error;
  char block[kBufferSize];
  while (position < size) {
    Tick();
    size_t done = 0;
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(sizeof block, size - position));
    if (files_->Read(handle_, block, wanted, done) != 0) return kReadFault;
    if (const void* mark = std::memchr(block, kEndMark, done); mark != nullptr) {
      position += static_cast<const char*>(mark) - block;
      return 0;
    }
    position += static_cast<int64_t>(done);
    if (done < wanted) return 0;
  }
  return 0;
}

// Up to the size the file had, so that a file that never ends cannot hold the program, and in
// large reads straight into the text (a file as long as all advertisements is not copied block
// by block), the machine given its turn between them so a stop is seen.
uint16_t TextFile::ReadFrom(int64_t position, std::string& bytes) {
  int64_t size = 0, reached = 0;
  if (const uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::End, size); error != 0)
    return error;
  if (const uint16_t error = files_->Seek(handle_, position, DosSeekFrom::Start, reached);
      error != 0)
    return error;
  bytes.clear();
  if (size > reached) bytes.reserve(static_cast<size_t>(size - reached));
  constexpr int64_t kReadSize = 1 << 20;
  while (reached < size) {
    Tick();
    const size_t wanted = static_cast<size_t>(std::min(kReadSize, size - reached));
    const size_t start = bytes.size();
    bytes.resize(start + wanted);
    size_t done = 0;
    if (files_->Read(handle_, bytes.data() + start, wanted, done) != 0) return kReadFault;
    bytes.resize(start + done);
    reached += static_cast<int64_t>(done);
    if (done < wanted) break;
  }
  return 0;
}

// Puts text at position in place of what the file holds from there to its end, or in front
// of it with keep_rest. What was there is remembered while the program holds the lock, and put
// back at once when the write fails, so the file is whole either way.
uint16_t TextFile::Splice(int64_t position, std::string_view text, bool keep_rest) {
  Replaced replaced;
  replaced.Position = position;
  if (const uint16_t error = ReadFrom(position, replaced.Bytes); error != 0) return error;
  if (locked_ && journal_ != nullptr) {
    if (const uint16_t error = journal_->Record(name_, position, replaced.Bytes); error != 0)
      return WriteFailure(error);
  }
  std::string joined;
  if (keep_rest) joined = std::string(text) + replaced.Bytes;
  const std::string_view bytes = keep_rest ? std::string_view(joined) : text;
  int64_t reached = 0;
  uint16_t error = files_->Seek(handle_, position, DosSeekFrom::Start, reached);
  size_t done = 0;
  if (error == 0) error = files_->Write(handle_, bytes.data(), bytes.size(), done);
  if (error == 0 && done != bytes.size()) error = kWriteFault;
  if (error == 0 && bytes.size() < replaced.Bytes.size()) error = files_->Truncate(handle_);
  if (error != 0) {
    // Only bytes the failed write reached need their old values: those past them are as they
    // were, and may lie beyond a size limit that no write can cross.
    PutBack(replaced, std::min(done, replaced.Bytes.size()));
    return WriteFailure(error);
  }
  if (locked_) replaced_.push_back(std::move(replaced));
  return 0;
}

// The file from the splice's position on as it was, its first `restore` bytes written again.
void TextFile::PutBack(const Replaced& replaced, size_t restore) {
  int64_t reached = 0;
  size_t done = 0;
  files_->Seek(handle_, replaced.Position, DosSeekFrom::Start, reached);
  if (restore > 0) files_->Write(handle_, replaced.Bytes.data(), restore, done);
  const int64_t end = replaced.Position + static_cast<int64_t>(replaced.Bytes.size());
  files_->Seek(handle_, end, DosSeekFrom::Start, reached);
  files_->Truncate(handle_);
}

uint16_t TextFile::Restore(int64_t position, std::string_view bytes) {
  if (mode_ != Mode::Output) return mode_ == Mode::Closed ? kFileNotOpen : kNotOpenForOutput;
  int64_t size = 0;
  if (const uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::End, size); error != 0)
    return error;
  if (size < position) return 0;
  int64_t reached = 0;
  size_t done = 0;
  uint16_t error = files_->Seek(handle_, position, DosSeekFrom::Start, reached);
  if (error == 0) error = files_->Write(handle_, bytes.data(), bytes.size(), done);
  if (error == 0 && done != bytes.size()) error = kWriteFault;
  if (error == 0) error = files_->Truncate(handle_);
  return error != 0 ? WriteFailure(error) : 0;
}

// Undoes the splices made under the lock, newest first.
void TextFile::TakeBack() {
  for (auto replaced = replaced_.rbegin(); replaced != replaced_.rend(); ++replaced)
    PutBack(*replaced, replaced->Bytes.size());
  replaced_.clear();
}

bool TextFile::AtEnd(const void* caller) {
  if (position_ < buffer_.size()) return false;
  if (end_of_data_) return true;
  if (const uint16_t error = FillBuffer(); error != 0) Fail(error, caller);
  return position_ >= buffer_.size();
}

// A block, and the whole text of a RewriteInPlace file, stay in the buffer until they go out.
void TextFile::Put(std::string_view text, const void* caller) {
  if (kind_ == OpenKind::InPlace) in_place_due_ = true;
  if (in_block_ || kind_ == OpenKind::InPlace) {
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

void TextFile::Fail(uint16_t error, const void* caller, bool opening) {
  std::string note = TheHost().Files().NameNote(name_);
  // The number alone does not say which of the door's files would not open.
  if (note.empty() && opening) note = std::string(kFileNote) + name_;
  RunErrorAt(error, caller, note);
}

// Each checked operation reports its failure at the address of the code that called it, so
// none of them may be inlined into another.

[[gnu::noinline]] void TextFile::Reset() {
  if (const uint16_t error = Open(OpenKind::Reset); error != 0) {
    Fail(error, __builtin_return_address(0), true);
  }
}

[[gnu::noinline]] void TextFile::Rewrite() {
  if (const uint16_t error = Open(OpenKind::Rewrite); error != 0) {
    Fail(error, __builtin_return_address(0), true);
  }
}

[[gnu::noinline]] void TextFile::Append() {
  if (const uint16_t error = Open(OpenKind::Append); error != 0) {
    Fail(error, __builtin_return_address(0), true);
  }
}

[[gnu::noinline]] void TextFile::RewriteInPlace() {
  if (const uint16_t error = Open(OpenKind::InPlace); error != 0) {
    Fail(error, __builtin_return_address(0), true);
  }
}

[[gnu::noinline]] void TextFile::Lock(void (*between_tries)()) {
  const void* caller = __builtin_return_address(0);
  CheckOutput(caller);
  if (locked_) return;
  if (const uint16_t error = TakeLock(between_tries); error != 0) Fail(error, caller);
}

[[gnu::noinline]] void TextFile::Unlock() {
  const void* caller = __builtin_return_address(0);
  CheckOutput(caller);
  if (!locked_) return;
  // What is still buffered belongs under the lock too.
  if (const uint16_t error = FlushBuffer(); error != 0) Fail(error, caller);
  ReleaseLock();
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
  if (const uint16_t error = TryEndBlock(); error != 0) Fail(error, caller);
}

uint16_t TextFile::TryEndBlock() {
  if (mode_ == Mode::Closed) return kFileNotOpen;
  if (mode_ != Mode::Output) return kNotOpenForOutput;
  if (!in_block_) return 0;
  in_block_ = false;
  const uint16_t error = WriteOut();
  if (kind_ != OpenKind::InPlace) buffer_.clear();
  return error;
}

uint16_t TextFile::TryReadFrom(int64_t position, std::string& bytes) {
  if (mode_ != Mode::Output) return mode_ == Mode::Closed ? kFileNotOpen : kNotOpenForOutput;
  return ReadFrom(position, bytes);
}

uint16_t TextFile::TrySplice(int64_t position, std::string_view text) {
  if (mode_ != Mode::Output) return mode_ == Mode::Closed ? kFileNotOpen : kNotOpenForOutput;
  return Splice(position, text, false);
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
[[gnu::noinline]] void TextFile::Close() {
  const void* caller = __builtin_return_address(0);
  if (const uint16_t error = TryClose(); error != 0) Fail(error, caller);
}

uint16_t TextFile::TryClose() {
  return mode_ == Mode::Closed ? kFileNotOpen : CloseFile();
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
  ++lines_read_;
  if (first_line_past_end_ == 0 && AtEnd(caller)) first_line_past_end_ = lines_read_;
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
