// The advertisements of a node as its two all-advertisements files hold them, oldest first,
// read in step from both files as far as they go. The blocks of the two files pair up in
// order, an ASCII block with the ANSI block that holds the same fields; a block that has no
// such partner (lost from one file by a hand edit) is an advertisement found in that file alone.
// What is no whole block in either file comes as a part of its own, kept as it stands, in its place
// among the advertisements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "common/advertisement_blocks.h"
#include "common/advertisement_file_reader.h"

namespace vek {

// Where an advertisement's block stands in one file.
struct StoredBlock {
  bool Present = false;  // false: the file holds no block for this advertisement
  std::string Bytes;     // the block exactly as stored, line ends included
  int64_t Offset = 0;    // of its first byte
  int64_t FirstLine = 0;
  int64_t LastLine = 0;
};

struct StoredAdvertisement {
  size_t Number = 0;          // 1 = the oldest
  AdvertisementFields Plain;  // as stored in the ASCII file: the caller's codes removed
  // As typed, the caller's colour codes included, from the ANSI file. The ANSI file of all
  // advertisements stores the other information with its codes removed, so it is so here.
  // An advertisement in the ASCII file alone has its plain fields here too.
  AdvertisementFields Typed;
  StoredBlock Ascii;  // its block in the ASCII file of all advertisements
  StoredBlock Ansi;   // and in the ANSI file
};

enum class StoredFile { kAscii, kAnsi };

// A part of a file that is no whole block: never an advertisement, never removed.
struct UnparsedPart {
  StoredFile File = StoredFile::kAscii;
  std::string Bytes;  // exactly as stored
  int64_t Offset = 0;
  int64_t FirstLine = 0;
  int64_t LastLine = 0;
};

// The ANSI file of the last advertisement keeps the other information as typed: when its
// block is the newest advertisement's, the newest one's typed other information is taken from
// it. True when it was.
bool TakeTypedOtherInformation(StoredAdvertisement& newest, const std::string& last_ad_ansi);

// "not an advertisement (lines A–B)", or "(line A)" for one line.
std::string DescribeUnparsed(const UnparsedPart& part);

class AdvertisementReader {
 public:
  using ReadBytes = AdvertisementFileReader::ReadBytes;

  // The byte sources of the ASCII and the ANSI file of all advertisements.
  AdvertisementReader(ReadBytes ascii, ReadBytes ansi);

  enum class Item { kAdvertisement, kUnparsed, kEnd };
  // The next advertisement (into ad) or part that is none (into part), in file order; kEnd
  // after the last, or after a read error, which Error() then gives with its file.
  Item Next(StoredAdvertisement& ad, UnparsedPart& part);
  uint16_t Error() const { return error_; }
  StoredFile ErrorFile() const { return error_file_; }

 private:
  // The next block of a file, with the parts before it queued as unparsed; false at its end.
  bool NextBlock(StoredFile file, AdvertisementFilePart& block);
  void FetchAnsiBlock();
  static bool SameAdvertisement(const AdvertisementFilePart& ascii,
                                const AdvertisementFilePart& ansi);

  AdvertisementFileReader ascii_;
  AdvertisementFileReader ansi_;
  std::deque<UnparsedPart> unparsed_;
  bool have_ascii_block_ = false;
  AdvertisementFilePart ascii_block_;
  std::deque<AdvertisementFilePart> ansi_blocks_;  // the next one, and one to look ahead
  bool ascii_done_ = false;
  bool ansi_done_ = false;
  size_t count_ = 0;
  uint16_t error_ = 0;
  StoredFile error_file_ = StoredFile::kAscii;
};

}  // namespace vek
