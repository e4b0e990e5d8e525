// A file of advertisement blocks read as far as it goes, part by part: a whole block, or a
// part that is no whole block (a hand edit, a block cut short, what follows an end-of-file
// mark 1Ah), kept exactly as it stands. The file is read in pieces, so memory does not grow
// with the number of blocks. Lines end at CR LF, LF or a lone CR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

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
  struct Line {
    std::string Bytes;      // line end included
    size_t TextLength = 0;  // without it
    int64_t Offset = 0;
    int64_t Number = 0;
    String255 Value;  // of a field line in its place in a block
    std::string_view Text() const { return std::string_view(Bytes).substr(0, TextLength); }
  };

  void Fill();
  bool TakeLine(Line& line);
  void Consider(Line&& line);
  void MoveToUnparsed(Line&& line);
  void FinishUnparsed();
  void FinishFile();
  bool PendingBeginsBlock(size_t from);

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
  std::deque<Line> pending_;  // lines that may begin a block
  AdvertisementFilePart unparsed_;
  bool unparsed_open_ = false;
  std::deque<AdvertisementFilePart> ready_;
};

}  // namespace vek
