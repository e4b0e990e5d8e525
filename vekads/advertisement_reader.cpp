#include "vekads/advertisement_reader.h"

#include <utility>

#include "common/coded_text.h"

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

// The ASCII file leads: its parts come in their order, and before each of its blocks the
// ANSI file's parts up to the block paired with it.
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
    if (!have_ansi_block_ && !ansi_done_) {
      have_ansi_block_ = NextBlock(StoredFile::kAnsi, ansi_block_);
      continue;
    }
    if (!have_ascii_block_ && !have_ansi_block_) return Item::kEnd;
    ad = StoredAdvertisement();
    ad.Number = ++count_;
    if (have_ascii_block_) {
      ad.Plain = ascii_block_.Fields;
      ad.Ascii = BlockOf(std::move(ascii_block_));
      have_ascii_block_ = false;
    }
    if (have_ansi_block_) {
      ad.Typed = ansi_block_.Fields;
      ad.Ansi = BlockOf(std::move(ansi_block_));
      have_ansi_block_ = false;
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

}  // namespace vek
