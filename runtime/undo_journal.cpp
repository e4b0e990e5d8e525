#include "runtime/undo_journal.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "machine/host.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

// The journal's first line, then each entry as a line "position count name" followed by the
// count bytes and CR LF; the CR LF after the bytes shows that the entry is whole.
constexpr std::string_view kHeading = "VEKBBS UNDO 1\r\n";
constexpr std::string_view kLineEnd = "\r\n";
using dos_error::kFileNotFound;
using dos_error::kReadFault;
using dos_error::kWriteFault;
// More than any journal a program on these files writes: the door journals the tails of the
// files it appends to and the last advertisement it rewrites, but a deletion near the start of
// the files of all advertisements journals nearly both of them. Anything longer is not read.
constexpr int64_t kLongestJournal = int64_t{1} << 30;

bool TakeNumber(std::string_view& text, int64_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() || number < 0) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool TakeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

uint16_t ReadWhole(DosFileSystem& files, DosHandle handle, std::string& contents) {
  int64_t size = 0, start = 0;
  if (const uint16_t error = files.Seek(handle, 0, DosSeekFrom::End, size); error != 0)
    return error;
  if (size > kLongestJournal) return kReadFault;
  if (const uint16_t error = files.Seek(handle, 0, DosSeekFrom::Start, start); error != 0)
    return error;
  contents.resize(static_cast<size_t>(size));
  size_t done = 0;
  if (files.Read(handle, contents.data(), contents.size(), done) != 0) return kReadFault;
  contents.resize(done);
  return 0;
}

}  // namespace

std::vector<JournalEntry> ReadJournalEntries(std::string_view contents) {
  std::vector<JournalEntry> entries;
  if (!TakeText(contents, kHeading)) return entries;
  for (;;) {
    JournalEntry entry;
    int64_t count = 0;
    const size_t line_end = contents.find(kLineEnd);
    if (line_end == std::string_view::npos) break;
    std::string_view line = contents.substr(0, line_end);
    if (!TakeNumber(line, entry.Position) || !TakeText(line, " ") || !TakeNumber(line, count) ||
        !TakeText(line, " ") || line.empty())
      break;
    entry.FileName.assign(line);
    contents.remove_prefix(line_end + kLineEnd.size());
    if (count > static_cast<int64_t>(contents.size())) break;
    entry.Bytes.assign(contents.substr(0, static_cast<size_t>(count)));
    contents.remove_prefix(static_cast<size_t>(count));
    if (!TakeText(contents, kLineEnd)) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

UndoJournal::~UndoJournal() {
  Close();
}

void UndoJournal::Assign(std::string_view name) {
  name_.assign(name);
}

uint16_t UndoJournal::Recover(std::span<TextFile* const> files) {
  DosFileSystem& system = TheHost().Files();
  Close();
  DosHandle handle = -1;
  if (const uint16_t error = system.Open(name_, DosAccess::Read, handle); error != 0)
    return error == kFileNotFound ? 0 : error;
  std::string contents;
  const uint16_t read_error = ReadWhole(system, handle, contents);
  system.Close(handle);
  if (read_error != 0) return read_error;

  const std::vector<JournalEntry> entries = ReadJournalEntries(contents);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const auto own = std::ranges::find_if(
        files, [&](const TextFile* file) { return SameName(file->Name(), entry->FileName); });
    if (own == files.end()) continue;
    const uint16_t error = (*own)->Restore(entry->Position, entry->Bytes);
    if (error != 0) return error;
  }
  pending_ = false;
  return system.Delete(name_);
}

uint16_t UndoJournal::Record(std::string_view file_name, int64_t position, std::string_view bytes) {
  std::string entry;
  if (handle_ < 0) {
    DosFileSystem& system = TheHost().Files();
    if (const uint16_t error = system.Create(name_, handle_); error != 0) {
      handle_ = -1;
      return error;
    }
    files_ = &system;
    pending_ = true;
    entry = kHeading;
  }
  entry += std::to_string(position);
  entry += ' ';
  entry += std::to_string(bytes.size());
  entry += ' ';
  entry += file_name;
  entry += kLineEnd;
  // The bytes are written as they are, not copied behind the heading: they may be nearly a
  // whole file of all advertisements. An entry cut short between the writes is never read.
  for (const std::string_view piece : {std::string_view(entry), bytes, kLineEnd}) {
    size_t done = 0;
    const uint16_t error = files_->Write(handle_, piece.data(), piece.size(), done);
    if (error != 0) return error;
    if (done != piece.size()) return kWriteFault;
  }
  return 0;
}

// Emptied first: an empty journal puts nothing back, so a journal that cannot be deleted
// cannot undo what counts.
uint16_t UndoJournal::Commit() {
  if (handle_ < 0) return 0;
  int64_t start = 0;
  uint16_t error = files_->Seek(handle_, 0, DosSeekFrom::Start, start);
  if (error == 0) error = files_->Truncate(handle_);
  if (const uint16_t close_error = Close(); error == 0) error = close_error;
  if (error == 0) {
    pending_ = false;
    TheHost().Files().Delete(name_);
  }
  return error;
}

uint16_t UndoJournal::Close() {
  if (handle_ < 0) return 0;
  const uint16_t error = files_->Close(handle_);
  handle_ = -1;
  files_ = nullptr;
  return error;
}

}  // namespace vek
