// The block layout's writer (the door's) and reader as inverses, and files the door did not
// write whole read as far as they go.
#include "common/advertisement_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/advertisement_file_reader.h"
#include "runtime/text_file.h"
#include "tests/support/door_node.h"

namespace vek {
namespace {

// A file's bytes handed over `chunk` bytes at a time, so that a line end may fall between two
// reads.
AdvertisementFileReader::ReadBytes FromBytes(const std::string& bytes, size_t chunk) {
  // The returned callable keeps its own read position in at, but only a reference to bytes, so the
  // string must outlive the reader that calls it. With 20 bytes and a chunk of 7, successive calls
  // give 7, 7, 6 and then 0.
  return [&bytes, chunk, at = size_t{0}](char* buffer, size_t capacity, size_t& done) mutable {
    done = std::min({capacity, chunk, bytes.size() - at});
    std::copy_n(bytes.data() + at, done, buffer);
    at += done;
    return uint16_t{0};
  };
}

std::vector<AdvertisementFilePart> Parts(BlockKind kind, const std::string& bytes,
                                         size_t chunk = 65536) {
  // A fresh reader and a fresh read position serve each call, so the same bytes can be read again
  // with another chunk size. The order of the parts is the order Next gave them.
  AdvertisementFileReader reader(kind, FromBytes(bytes, chunk));
  std::vector<AdvertisementFilePart> parts;
  for (AdvertisementFilePart part; reader.Next(part);) parts.push_back(part);
  return parts;
}

// One advertisement as keystrokes: A, the answers each ended by a CR, then Y. An empty answer
// still types its CR, so six empty ones give A, six CRs and Y.
std::string Keys(const std::vector<std::string>& answers) {
  std::string keys = "A";
  for (const std::string& answer : answers) keys += answer + "\r";
  return keys + "Y";
}

class BlockRoundTripTest : public DoorNodeTest {};

// Whatever a caller can type, the door's files read back to the fields, and the fields
// written again give the files byte for byte.
TEST_F(BlockRoundTripTest, WhatTheDoorStoresReadsBackAndWritesTheSameBytes) {
  // Each row holds the six answers in the order they are typed. The checks below rely on the row
  // of "`$Gold `!Mine" being both index 3 and the last one.
  const std::vector<std::vector<std::string>> ads = {
      {"Joe's BBS", "Joe", "555-1234", "24h", "14400", ""},
      {"", "", "", "", "", ""},
      // Long enough that the coded ANSI line is cut at 255, through a code.
      {std::string(233, 'x') + "`$yy", std::string(255, 'n'), "\t tab", "~!@#$%^&*()", "|", "z"},
      {"`$Gold `!Mine", "it`s me`", "``1", "`%", "`1`2`3", "`4red`2 green"},
  };
  std::string keys;
  for (const auto& ad : ads) keys += Keys(ad);
  TypeAfterLogOn(keys + "Q");
  ASSERT_EQ(RunDoor(), 0);

  const std::string ascii = node.ReadFile("ALLADS.ASC");
  const std::string ansi = node.ReadFile("ALLADS.ANS");
  const std::string last_ansi = node.ReadFile("LASTAD.ANS");
  const auto ascii_parts = Parts(BlockKind::kAscii, ascii);
  const auto ansi_parts = Parts(BlockKind::kAnsi, ansi);
  const auto last_parts = Parts(BlockKind::kAnsi, last_ansi);
  // The counts must match before the loop, which indexes both vectors by the advertisement's
  // number.
  ASSERT_EQ(ascii_parts.size(), ads.size());
  ASSERT_EQ(ansi_parts.size(), ads.size());
  ASSERT_EQ(last_parts.size(), 1u);
  for (size_t i = 0; i < ads.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ascii_parts[i].IsBlock);
    ASSERT_TRUE(ansi_parts[i].IsBlock);
    EXPECT_EQ(ascii_parts[i].FirstLine, static_cast<int64_t>(9 * i + 1));
    // Each ANSI block must end where the next begins, and the last one at the end of the file, so
    // no byte is lost or left between blocks.
    EXPECT_EQ(ansi_parts[i].Offset + static_cast<int64_t>(ansi_parts[i].Bytes.size()),
              i + 1 < ads.size() ? ansi_parts[i + 1].Offset : static_cast<int64_t>(ansi.size()));
  }
  // The ASCII file holds the text without its colour codes, while the ANSI file's codes read back
  // as they were typed. A backtick that starts no code, as in "it`s me`", also comes back.
  EXPECT_EQ(ascii_parts[3].Fields[kBbsName], "Gold Mine");
  EXPECT_EQ(ansi_parts[3].Fields[kBbsName], "`$Gold `!Mine");
  EXPECT_EQ(ansi_parts[3].Fields[kSysopName], "it`s me`");
  EXPECT_EQ(last_parts[0].Fields[kOtherInformation], "`4red`2 green");

  // One TextFile serves the three copies in turn, each closed before the next name is assigned.
  Run([&] {
    TextFile again;
    again.Assign("AGAIN.ASC");
    again.Rewrite();
    for (const auto& part : ascii_parts) WriteAsciiBlock(again, part.Fields);
    again.Close();
    again.Assign("AGAIN.ANS");
    again.Rewrite();
    for (const auto& part : ansi_parts)
      WriteAnsiBlock(again, part.Fields, part.Fields[kOtherInformation]);
    again.Close();
    again.Assign("AGAIN.LST");
    again.Rewrite();
    WriteAnsiBlock(again, last_parts[0].Fields, last_parts[0].Fields[kOtherInformation]);
    again.Close();
  });
  // Comparing bytes also covers the line cut at 255: what was read from it must be cut to the same
  // bytes again.
  EXPECT_EQ(node.ReadFile("AGAIN.ASC"), ascii);
  EXPECT_EQ(node.ReadFile("AGAIN.ANS"), ansi);
  EXPECT_EQ(node.ReadFile("AGAIN.LST"), last_ansi);
}

const std::string kStars = " *****************************************************";
const std::string kWhite = "\x1b[1;37m";

// Builds a block by hand, so that its line ends can vary. All its fields hold the same text, which
// lets the name alone identify the block in the results.
std::string Block(const std::string& name, bool ansi, const std::string& end = "\r\n") {
  std::string block = " " + end + kStars + end + " " + end;
  for (std::string_view label : kAdvertisementLabels)
    block += (ansi ? kWhite : "") + std::string(label) + name + end;
  return block;
}

// Each part as "block NAME" or "lines A-B", and the bytes of all parts, which must be the file.
struct Seen {
  std::vector<std::string> parts;
  std::string bytes;
};

Seen Read(BlockKind kind, const std::string& file, size_t chunk) {
  Seen seen;
  int64_t offset = 0;
  for (const auto& part : Parts(kind, file, chunk)) {
    // Parts must follow one another from offset 0 without gap or overlap. EXPECT is used because a
    // fatal assertion cannot stand in a function that returns a value.
    EXPECT_EQ(part.Offset, offset);
    offset += static_cast<int64_t>(part.Bytes.size());
    seen.bytes += part.Bytes;
    seen.parts.push_back(part.IsBlock ? "block " + std::string(part.Fields[kBbsName].str())
                                      : "lines " + std::to_string(part.FirstLine) + "-" +
                                            std::to_string(part.LastLine));
  }
  return seen;
}

TEST(AdvertisementFileReader, ReadsFilesTheDoorDidNotWriteWholeAsFarAsTheyGo) {
  // After the mark 1Ah come 7 + 121 = 128 bytes, the length of a SAUCE record, with no line end
  // among them, so mark and record count as one line.
  const std::string sauce = "\x1aSAUCE00" + std::string(121, 's');
  std::string cut = Block("cut", false);
  cut.resize(cut.rfind("Hours"));
  struct Case {
    const char* what;
    BlockKind kind;
    std::string file;
    std::vector<std::string> parts;
  } cases[] = {
      {"empty", BlockKind::kAscii, "", {}},
      {"two blocks",
       BlockKind::kAscii,
       Block("a", false) + Block("b", false),
       {"block a", "block b"}},
      {"a drawing's end mark and SAUCE after the blocks",
       BlockKind::kAnsi,
       Block("a", true) + sauce,
       {"block a", "lines 10-10"}},
      {"a SAUCE record holding line ends",
       BlockKind::kAnsi,
       Block("a", true) + "\x1a\r\nSAUCE\r\nrest",
       {"block a", "lines 10-12"}},
      {"the mark inside a line",
       BlockKind::kAscii,
       "half\x1a" + Block("after", false),
       {"lines 1-1", "lines 2-10"}},
      {"LF-only lines", BlockKind::kAscii, Block("lf", false, "\n"), {"block lf"}},
      {"CR-only lines", BlockKind::kAnsi, Block("cr", true, "\r"), {"block cr"}},
      {"a block cut short",
       BlockKind::kAscii,
       Block("a", false) + cut + Block("b", false),
       {"block a", "lines 10-15", "block b"}},
      {"a block cut short at the end, no line end",
       BlockKind::kAscii,
       Block("a", false) + cut + "Hou",
       {"block a", "lines 10-16"}},
      {"a hand edit between blocks",
       BlockKind::kAscii,
       Block("a", false) + "edited\r\n\r\n" + Block("b", false),
       {"block a", "lines 10-11", "block b"}},
      {"a line that starts a block again",
       BlockKind::kAscii,
       " \r\n" + Block("a", false),
       {"lines 1-1", "block a"}},
      {"an ASCII block in the ANSI file", BlockKind::kAnsi, Block("a", false), {"lines 1-9"}},
      {"a value longer than any the door stores",
       BlockKind::kAscii,
       Block(std::string(256, 'v'), false),
       {"lines 1-9"}},
      {"a code's letters typed where the door writes its sequence",
       BlockKind::kAnsi,
       Block("`1", true),
       {"lines 1-9"}},
  };
  for (const Case& c : cases) {
    // One byte at a time puts every CR and its LF in different reads, 7 moves the splits about,
    // and 65536 exceeds every file here. The parts must not depend on it.
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{65536}}) {
      SCOPED_TRACE(std::string(c.what) + ", read " + std::to_string(chunk) + " at a time");
      const Seen seen = Read(c.kind, c.file, chunk);
      EXPECT_EQ(seen.parts, c.parts);
      EXPECT_EQ(seen.bytes, c.file);
    }
  }
}

}  // namespace
}  // namespace vek
