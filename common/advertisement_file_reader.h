// A file of advertisement blocks read as far as it goes, part by part: a whole block, or a
// part that is no whole block (a hand edit, a block cut short, what follows an end-of-file
// mark 1Ah), kept exactly as it stands. The file is read in pieces, so memory does not grow
// with the number of blocks. Lines end at CR LF, LF or a lone CR.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/advertisement_blocks.h"

namespace vek {

struct AdvertisementFilePart {
  bool IsBlock = false;
  AdvertisementFields Fields;  // a block's, in the form the file stores them
  std::string Bytes;           // exactly as in the file, line ends included
  int64_t Offset = 0;          // of the first byte in the file
  int64_t FirstLine = 0;       // 1 = the file's first line
  int64_t LastLine = 0;
};

class AdvertisementFileReader {
 public:
  // Fills buffer with up to capacity next bytes of the file and sets done (0 at the end);
  // gives 0 or the DOS error.
  using ReadBytes = std::function<uint16_t(char* buffer, size_t capacity, size_t& done)>;

  AdvertisementFileReader(BlockKind kind, ReadBytes read);

  // The next part; false at the end of the file or after a read error.
  bool Next(AdvertisementFilePart& part);
  uint16_t Error() const { return error_; }

 private:
  // A line still in the buffer (where the bytes of every line that may begin a block stay
  // until the block is whole), so that a line costs no copy of its own.
  struct Line {
    size_t Start = 0;   // in the buffer
    size_t Length = 0;  // line end included
    size_t TextLength = 0;
    int64_t Offset = 0;  // in the file
    int64_t Number = 0;
  };

  void Fill();
  bool TakeLine(Line& line);
  void Consider(const Line& line);
  void DropFirstPending();
  void MoveToUnparsed(const Line& line);
  void FinishUnparsed();
  void FinishFile();
  bool PendingBeginsBlock(size_t from);
  std::string_view TextOf(const Line& line) const {
    return std::string_view(buffer_).substr(line.Start, line.TextLength);
  }

  BlockKind kind_;
  ReadBytes read_;
  uint16_t error_ = 0;
  std::string buffer_;
  size_t position_ = 0;  // next byte of buffer_ not yet in a line
  bool end_of_input_ = false;
  bool finished_ = false;
  bool after_mark_ = false;  // the end mark was met: the rest is one part
  int64_t offset_ = 0;       // of buffer_[position_] in the file
  int64_t next_line_ = 1;
  std::vector<Line> pending_;                  // lines that may begin a block
  std::array<String255, kBlockLines> values_;  // their values, by place in the block
  AdvertisementFilePart unparsed_;
  bool unparsed_open_ = false;
  std::deque<AdvertisementFilePart> ready_;
};

}  // namespace vek
