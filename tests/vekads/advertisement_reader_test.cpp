// The two files of all advertisements read in step: blocks paired by their fields, a block
// lost from one file found as an advertisement of that file alone, the parts that are none
// in their places.
#include "vekads/advertisement_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/coded_text.h"
#include "common/color_codes.h"

namespace vek {
namespace {

const std::string kStars = " *****************************************************";

std::string AnsiOf(std::string_view coded) {
  std::string ansi;
  ansi += WalkColorCodes(
      coded, [&ansi](std::string_view piece) { ansi += piece; },
      [&ansi](const ColorCode& code) { ansi += code.AnsiSequence; });
  return ansi;
}

// The block of an advertisement whose every field is `typed`, as the door stores it.
std::string Block(const std::string& typed, bool ansi) {
  std::string block = " \r\n" + kStars + "\r\n \r\n";
  for (size_t field = 0; field < kAdvertisementFields; ++field) {
    const std::string label(kAdvertisementLabels[field]);
    if (!ansi) {
      block += label + StripCodes(typed) + "\r\n";
      continue;
    }
    // The coded line is cut at 255, and the other information is stored stripped.
    const std::string value = field == kOtherInformation ? StripCodes(typed) : typed;
    const std::string coded = ("`%" + label + value).substr(0, 255);
    block += AnsiOf(coded) + "\r\n";
  }
  return block;
}

AdvertisementReader::ReadBytes FromBytes(const std::string& bytes) {
  return [&bytes, at = size_t{0}](char* buffer, size_t capacity, size_t& done) mutable {
    done = std::min(capacity, bytes.size() - at);
    std::copy_n(bytes.data() + at, done, buffer);
    at += done;
    return uint16_t{0};
  };
}

// Each item as "N name (files)" or "ASC lines A-B" / "ANS lines A-B".
std::vector<std::string> Items(const std::string& ascii, const std::string& ansi) {
  AdvertisementReader reader(FromBytes(ascii), FromBytes(ansi));
  std::vector<std::string> items;
  StoredAdvertisement ad;
  UnparsedPart part;
  for (AdvertisementReader::Item item;
       (item = reader.Next(ad, part)) != AdvertisementReader::Item::kEnd;) {
    if (item == AdvertisementReader::Item::kUnparsed) {
      items.push_back(std::string(part.File == StoredFile::kAscii ? "ASC" : "ANS") + " lines " +
                      std::to_string(part.FirstLine) + "-" + std::to_string(part.LastLine));
      continue;
    }
    std::string files = ad.Ascii.Present && ad.Ansi.Present ? "both"
                        : ad.Ascii.Present                  ? "ASC"
                                                            : "ANS";
    items.push_back(std::to_string(ad.Number) + " " + std::string(ad.Plain[kBbsName].str()) + " (" +
                    files + ")");
  }
  return items;
}

TEST(AdvertisementReader, PairsTheBlocksOfBothFilesByTheirFields) {
  const std::string a = "`$Alpha", b = "Beta", c = "`4Gamma", d = "Delta";
  const std::string long_name = std::string(240, 'L') + "`$tail";  // its ANSI line is cut
  struct Case {
    const char* what;
    std::string ascii, ansi;
    std::vector<std::string> items;
  } cases[] = {
      {"both files whole",
       Block(a, false) + Block(b, false),
       Block(a, true) + Block(b, true),
       {"1 Alpha (both)", "2 Beta (both)"}},
      {"a block lost from the ASCII file",
       Block(a, false) + Block(c, false),
       Block(a, true) + Block(b, true) + Block(c, true),
       {"1 Alpha (both)", "2 Beta (ANS)", "3 Gamma (both)"}},
      {"a block lost from the ANSI file",
       Block(a, false) + Block(b, false) + Block(c, false),
       Block(a, true) + Block(c, true),
       {"1 Alpha (both)", "2 Beta (ASC)", "3 Gamma (both)"}},
      {"the last block lost from the ANSI file",
       Block(a, false) + Block(b, false),
       Block(a, true),
       {"1 Alpha (both)", "2 Beta (ASC)"}},
      {"two different blocks in one place",
       Block(a, false) + Block(b, false) + Block(d, false),
       Block(a, true) + Block(c, true) + Block(d, true),
       {"1 Alpha (both)", "2 Beta (ASC)", "3 Gamma (ANS)", "4 Delta (both)"}},
      {"an ANSI line the door cut at 255",
       Block(long_name, false),
       Block(long_name, true),
       {"1 " + std::string(240, 'L') + "tail (both)"}},
      {"parts that are none, in their places",
       Block(a, false) + "hand edit\r\n" + Block(b, false),
       Block(a, true) + Block(b, true) + "\x1aSAUCE",
       {"1 Alpha (both)", "ASC lines 10-10", "2 Beta (both)", "ANS lines 19-19"}},
      {"fields that only begin alike, not cut",
       Block("Betamax", false),
       Block("Beta", true),
       {"1 Betamax (ASC)", "2 Beta (ANS)"}},
      {"an empty ANSI file", Block(a, false), "", {"1 Alpha (ASC)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Items(c.ascii, c.ansi), c.items);
  }
}

TEST(AdvertisementReader, GivesBothFormsAndTheStoredBytes) {
  const std::string ascii = Block("`$Gold `!Mine", false);
  const std::string ansi = Block("`$Gold `!Mine", true);
  AdvertisementReader reader(FromBytes(ascii), FromBytes(ansi));
  StoredAdvertisement ad;
  UnparsedPart part;
  ASSERT_EQ(reader.Next(ad, part), AdvertisementReader::Item::kAdvertisement);
  EXPECT_EQ(ad.Plain[kSysopName], "Gold Mine");
  EXPECT_EQ(ad.Typed[kSysopName], "`$Gold `!Mine");
  EXPECT_EQ(ad.Typed[kOtherInformation], "Gold Mine");  // as the ANSI file keeps it
  EXPECT_EQ(ad.Ascii.Bytes, ascii);
  EXPECT_EQ(ad.Ansi.Bytes, ansi);
  EXPECT_EQ(ad.Ansi.LastLine, 9);
  EXPECT_EQ(reader.Next(ad, part), AdvertisementReader::Item::kEnd);
}

TEST(DescribeUnparsed, NamesItsLines) {
  UnparsedPart part;
  part.FirstLine = part.LastLine = 7;
  EXPECT_EQ(DescribeUnparsed(part), "not an advertisement (line 7)");
  part.LastLine = 12;
  EXPECT_EQ(DescribeUnparsed(part), "not an advertisement (lines 7\u201312)");
}

}  // namespace
}  // namespace vek
