#include "vekads/advertisement_reader.h"

#include <algorithm>
#include <utility>

#include "common/coded_text.h"
#include "common/color_codes.h"

namespace vek {
namespace {

StoredBlock BlockOf(AdvertisementFilePart&& part) {
  StoredBlock block;
  block.Present = true;
  block.Bytes = std::move(part.Bytes);
  block.Offset = part.Offset;
  block.FirstLine = part.FirstLine;
  block.LastLine = part.LastLine;
  return block;
}

}  // namespace

std::string DescribeUnparsed(const UnparsedPart& part) {
  std::string text = "not an advertisement (line";
  if (part.LastLine > part.FirstLine) text += "s";
  text += " " + std::to_string(part.FirstLine);
  if (part.LastLine > part.FirstLine) text += "\u2013" + std::to_string(part.LastLine);
  return text + ")";
}

bool TakeTypedOtherInformation(StoredAdvertisement& newest, const std::string& last_ad_ansi) {
  size_t at = 0;
  AdvertisementFileReader reader(BlockKind::kAnsi,
                                 [&](char* buffer, size_t capacity, size_t& done) {
                                   done = std::min(capacity, last_ad_ansi.size() - at);
                                   std::copy_n(last_ad_ansi.data() + at, done, buffer);
                                   at += done;
                                   return uint16_t{0};
                                 });
  AdvertisementFilePart last;
  if (!newest.Ansi.Present || !reader.Next(last) || !last.IsBlock) return false;
  for (size_t field = 0; field < kOtherInformation; ++field)
    if (last.Fields[field].str() != newest.Typed[field].str()) return false;
  if (StripCodes(last.Fields[kOtherInformation]) != newest.Plain[kOtherInformation].str())
    return false;
  newest.Typed[kOtherInformation] = last.Fields[kOtherInformation];
  return true;
}

AdvertisementReader::AdvertisementReader(ReadBytes ascii, ReadBytes ansi)
    : ascii_(BlockKind::kAscii, std::move(ascii)), ansi_(BlockKind::kAnsi, std::move(ansi)) {}

bool AdvertisementReader::NextBlock(StoredFile file, AdvertisementFilePart& block) {
  AdvertisementFileReader& reader = file == StoredFile::kAscii ? ascii_ : ansi_;
  bool& done = file == StoredFile::kAscii ? ascii_done_ : ansi_done_;
  while (!done) {
    AdvertisementFilePart part;
    if (!reader.Next(part)) {
      done = true;
      if (reader.Error() != 0 && error_ == 0) {
        error_ = reader.Error();
        error_file_ = file;
      }
      break;
    }
    if (part.IsBlock) {
      block = std::move(part);
      return true;
    }
    UnparsedPart unparsed;
    unparsed.File = file;
    unparsed.Bytes = std::move(part.Bytes);
    unparsed.Offset = part.Offset;
    unparsed.FirstLine = part.FirstLine;
    unparsed.LastLine = part.LastLine;
    unparsed_.push_back(std::move(unparsed));
  }
  return false;
}

// Whether an ASCII and an ANSI block are one advertisement: each field of the ANSI block
// without its codes is the ASCII block's, or where the door cut the ANSI line at 255
// characters, the start of it.
bool AdvertisementReader::SameAdvertisement(const AdvertisementFilePart& ascii,
                                            const AdvertisementFilePart& ansi) {
  for (size_t field = 0; field < kAdvertisementFields; ++field) {
    const std::string_view typed = ansi.Fields[field];
    const std::string_view plain = ascii.Fields[field];
    // StripCodes(typed) against plain, a character at a time.
    size_t at = 0;
    for (size_t i = 0; i < typed.size(); ++i) {
      if (typed[i] == kColorCodeMark) {
        ++i;
      } else if (at >= plain.size() || plain[at++] != typed[i]) {
        return false;
      }
    }
    const bool cut = kAnsiLabelCode.size() + kAdvertisementLabels[field].size() + typed.size() ==
                     String255::kCapacity;
    if (at != plain.size() && !cut) return false;
  }
  return true;
}

// The ASCII file leads: its parts come in their order, and before each of its blocks the
// ANSI file's parts up to the block paired with it. Blocks that are not one advertisement
// (a block lost from one file) are told apart by one block of look-ahead in the ANSI file:
// when the ASCII block is the next ANSI block's, the first ANSI block is in that file alone;
// otherwise the ASCII block is.
AdvertisementReader::Item AdvertisementReader::Next(StoredAdvertisement& ad, UnparsedPart& part) {
  for (;;) {
    if (!unparsed_.empty()) {
      part = std::move(unparsed_.front());
      unparsed_.pop_front();
      return Item::kUnparsed;
    }
    if (error_ != 0) return Item::kEnd;
    if (!have_ascii_block_ && !ascii_done_) {
      have_ascii_block_ = NextBlock(StoredFile::kAscii, ascii_block_);
      continue;  // the parts before the block come first
    }
    if (ansi_blocks_.empty() && !ansi_done_) {
      FetchAnsiBlock();
      continue;
    }
    if (!have_ascii_block_ && ansi_blocks_.empty()) return Item::kEnd;
    bool take_ascii = have_ascii_block_;
    bool take_ansi = !ansi_blocks_.empty();
    if (take_ascii && take_ansi && !SameAdvertisement(ascii_block_, ansi_blocks_.front())) {
      if (ansi_blocks_.size() < 2 && !ansi_done_) {
        FetchAnsiBlock();
        continue;
      }
      const bool ansi_alone =
          ansi_blocks_.size() == 2 && SameAdvertisement(ascii_block_, ansi_blocks_[1]);
      take_ascii = !ansi_alone;
      take_ansi = ansi_alone;
    }
    ad = StoredAdvertisement();
    ad.Number = ++count_;
    if (take_ascii) {
      ad.Plain = std::move(ascii_block_.Fields);
      ad.Ascii = BlockOf(std::move(ascii_block_));
      have_ascii_block_ = false;
    }
    if (take_ansi) {
      ad.Typed = std::move(ansi_blocks_.front().Fields);
      ad.Ansi = BlockOf(std::move(ansi_blocks_.front()));
      ansi_blocks_.pop_front();
      if (!ad.Ascii.Present) {
        for (size_t field = 0; field < kAdvertisementFields; ++field)
          ad.Plain[field] = StripCodes(ad.Typed[field]);
      }
    } else {
      ad.Typed = ad.Plain;
    }
    return Item::kAdvertisement;
  }
}

void AdvertisementReader::FetchAnsiBlock() {
  AdvertisementFilePart block;
  if (NextBlock(StoredFile::kAnsi, block)) ansi_blocks_.push_back(std::move(block));
}

}  // namespace vek
