#include "common/advertisement_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace vek {
namespace {

constexpr size_t kReadSize = 64 * 1024;
constexpr char kEndMark = 0x1A;

// Longer than any line the door writes: a line end is looked for here first, so that a file
// without LFs is not searched to the end of the buffer for every line.
constexpr size_t kLineWindow = 1024;

// Where the first CR, LF or end mark is.
size_t LineEnd(std::string_view text) {
  for (size_t window = std::min(text.size(), kLineWindow);; window = text.size()) {
    size_t end = window;
    for (const char c : {'\n', '\r', kEndMark}) {
      if (const void* found = std::memchr(text.data(), c, end); found != nullptr)
        end = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    }
    if (end < window) return end;
    if (window == text.size()) return std::string_view::npos;
  }
}

}  // namespace

AdvertisementFileReader::AdvertisementFileReader(BlockKind kind, ReadBytes read)
    : kind_(kind), read_(std::move(read)) {}

bool AdvertisementFileReader::Next(AdvertisementFilePart& part) {
  while (ready_.empty() && !finished_) {
    Line line;
    if (TakeLine(line)) {
      Consider(line);
    } else if (end_of_input_) {
      FinishFile();
    } else {
      Fill();
    }
  }
  if (ready_.empty()) return false;
  part = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

// More bytes after those not yet taken, or the end of the input (a read error ends it too).
// What lines that may begin a block hold stays.
void AdvertisementFileReader::Fill() {
  const size_t keep = pending_.empty() ? position_ : pending_.front().Start;
  buffer_.erase(0, keep);
  position_ -= keep;
  for (Line& line : pending_) line.Start -= keep;
  const size_t kept = buffer_.size();
  buffer_.resize(kept + kReadSize);
  size_t done = 0;
  error_ = read_(buffer_.data() + kept, kReadSize, done);
  buffer_.resize(kept + (error_ == 0 ? done : 0));
  if (error_ != 0 || done == 0) end_of_input_ = true;
}

// The next whole line of the buffer. A CR at the buffer's end waits for the next bytes, which
// may begin with its LF; at the end of the input the last line needs no line end. From the
// end mark on, everything is one line that only the end of the input ends.
bool AdvertisementFileReader::TakeLine(Line& line) {
  const std::string_view rest = std::string_view(buffer_).substr(position_);
  if (rest.empty()) return false;
  size_t length = 0;  // of the line with its end
  size_t text_length = 0;
  if (after_mark_ || rest.front() == kEndMark) {
    if (!end_of_input_) return false;
    after_mark_ = true;
    length = text_length = rest.size();
  } else {
    const size_t end = LineEnd(rest);
    if (end == std::string_view::npos) {
      if (!end_of_input_) return false;
      length = text_length = rest.size();
    } else if (rest[end] == kEndMark) {
      length = text_length = end;  // the mark ends the line before it, and begins the next
    } else if (rest[end] == '\r') {
      if (end + 1 == rest.size() && !end_of_input_) return false;
      text_length = end;
      length = end + 1 < rest.size() && rest[end + 1] == '\n' ? end + 2 : end + 1;
    } else {
      text_length = end;
      length = end + 1;
    }
  }
  line.Start = position_;
  line.Length = length;
  line.TextLength = text_length;
  line.Offset = offset_;
  line.Number = next_line_;
  // The part after the mark spans as many lines as it holds line ends, and one more.
  int64_t lines = 1;
  if (after_mark_) {
    for (size_t i = 0; i < length; ++i) {
      if (rest[i] == '\n' || (rest[i] == '\r' && (i + 1 == length || rest[i + 1] != '\n'))) ++lines;
    }
    if (rest.back() == '\n' || rest.back() == '\r') --lines;
  }
  next_line_ += lines;
  line.Number = next_line_ - lines;
  position_ += length;
  offset_ += static_cast<int64_t>(length);
  return true;
}

// Each line either carries on the lines that may begin a block, or goes to the part that is
// no block, with every line before it that can no longer begin one.
void AdvertisementFileReader::Consider(const Line& line) {
  if (after_mark_) {
    while (!pending_.empty()) DropFirstPending();
    FinishUnparsed();
    MoveToUnparsed(line);
    unparsed_.LastLine = next_line_ - 1;
    FinishUnparsed();
    return;
  }
  pending_.push_back(line);
  size_t checked_from = pending_.size() - 1;  // the lines before the new one begin a block
  while (!pending_.empty() && !PendingBeginsBlock(checked_from)) {
    DropFirstPending();
    checked_from = 0;
  }
  if (pending_.size() < kBlockLines) return;
  FinishUnparsed();
  AdvertisementFilePart block;
  block.IsBlock = true;
  block.Offset = pending_.front().Offset;
  block.FirstLine = pending_.front().Number;
  block.LastLine = pending_.back().Number;
  for (size_t field = 0; field < kAdvertisementFields; ++field)
    block.Fields[field] = values_[kBlockHeadLines + field];
  // The block's lines follow each other in the buffer.
  const size_t start = pending_.front().Start;
  block.Bytes.assign(buffer_, start, pending_.back().Start + pending_.back().Length - start);
  pending_.clear();
  ready_.push_back(std::move(block));
}

// A line that can begin no block goes to the part that is none.
void AdvertisementFileReader::DropFirstPending() {
  MoveToUnparsed(pending_.front());
  pending_.erase(pending_.begin());
}

// A line at its place in a block depends on that place alone, so lines already matched need
// no second look.
bool AdvertisementFileReader::PendingBeginsBlock(size_t from) {
  if (pending_.size() > kBlockLines) return false;
  for (size_t i = from; i < pending_.size(); ++i)
    if (!FitsBlockLine(kind_, TextOf(pending_[i]), i, &values_[i])) return false;
  return true;
}

void AdvertisementFileReader::MoveToUnparsed(const Line& line) {
  if (!unparsed_open_) {
    unparsed_ = AdvertisementFilePart();
    unparsed_.Offset = line.Offset;
    unparsed_.FirstLine = line.Number;
    unparsed_open_ = true;
  }
  unparsed_.LastLine = line.Number;
  unparsed_.Bytes.append(buffer_, line.Start, line.Length);
}

void AdvertisementFileReader::FinishUnparsed() {
  if (!unparsed_open_) return;
  unparsed_open_ = false;
  ready_.push_back(std::move(unparsed_));
  unparsed_ = AdvertisementFilePart();
}

void AdvertisementFileReader::FinishFile() {
  while (!pending_.empty()) DropFirstPending();
  FinishUnparsed();
  finished_ = true;
}

}  // namespace vek
