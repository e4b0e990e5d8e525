/*
 * Draws fixture advertisements as PNG pictures and checks them by the size in their header chunk
 * and by the names of the files written. An export puts one picture for each advertisement and one
 * of the list into a directory and removes pictures an earlier export left. Two tests therefore
 * fill the directory beforehand and compare its full listing afterwards.
 */
#include "vekads/png_export.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/vekads/export_fixture.h"

namespace vek {
namespace {

using test::MakeAd;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// A fixture block is three opening rows and six fields, so one picture is 9 x 16 = 144 pixels
// high.
constexpr int kBlockRows = 9;

struct PngSize {
  uint32_t Width = 0;
  uint32_t Height = 0;
};

uint32_t BigEndian(std::string_view bytes) {
  uint32_t value = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended over the bytes already shifted
  // in.
  for (const char c : bytes.substr(0, 4)) value = value << 8 | static_cast<uint8_t>(c);
  return value;
}

// The size from the header chunk, which follows the signature.
PngSize SizeOf(const std::string& png) {
  // The signature takes 8 bytes and the chunk length 4, so IHDR is at 12, the width at 16 and the
  // height at 20, hence the 24. Anything else gives 0 by 0, which matches no expected size.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      png.compare(12, 4, "IHDR") != 0)
    return {};
  return {BigEndian(std::string_view(png).substr(16)), BigEndian(std::string_view(png).substr(20))};
}

TEST(PngExportTest, DrawsAnAdvertisementAsEightyColumnsOfItsNineRows) {
  std::string png;
  ASSERT_EQ(DrawPicture(MakeAd("Joe's", "\x1b[0;31mJoe's").Ansi, png), "");
  const PngSize size = SizeOf(png);
  EXPECT_EQ(size.Width, 80u * kCellWidth);
  EXPECT_EQ(size.Height, static_cast<uint32_t>(kBlockRows * kCellHeight));
}

// A hand edit that moves the cursor far down or clears the screen draws its text alone.
TEST(PngExportTest, FollowsTheColoursAndNoOtherSequence) {
  std::string png;
  // Obeyed, the cursor move would ask for millions of rows; passed over, a stands on the first row
  // and b and c on the second: 2 x 16 = 32 pixels.
  ASSERT_EQ(DrawPicture("a\r\n\x1b[99999999Bb\x1b[2J\x1b[0;31mc\r\n", png), "");
  EXPECT_EQ(SizeOf(png).Height, 2u * kCellHeight);
}

struct NameCase {
  size_t Number;
  std::string BbsName;
  std::string Expected;
};

TEST(PngExportTest, NamesEachPictureAfterItsAdvertisement) {
  // Capitals are lowered, a run of blanks, signs or block characters becomes one hyphen, and none
  // is left at the end, so the dots and slashes of a path do not reach the file name. Five digits
  // are the least, not the most: 123456 stays whole. 60 letters are cut to 32.
  const NameCase kCases[] = {
      {1, "Joe's BBS", "ad-00001-joe-s-bbs.png"},
      {12, "  The <Red> Board!! ", "ad-00012-the-red-board.png"},
      {3, "\xdb\xdb\xdb", "ad-00003.png"},
      {4, "", "ad-00004.png"},
      {123456, "X", "ad-123456-x.png"},
      {5, "../../etc/passwd", "ad-00005-etc-passwd.png"},
      {6, std::string(60, 'a'), "ad-00006-" + std::string(32, 'a') + ".png"},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(PictureName(ExportedAd{c.Number, c.BbsName, {}, {}}), c.Expected);
  }
}

std::set<std::string> FilesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(PngExportTest, WritesEachAdvertisementAndTheListReplacingAnEarlierExport) {
  ScratchDir scratch;
  const std::filesystem::path directory = scratch.Root();
  // An earlier export had a fourth advertisement since deleted; the sysop's own files stay.
  for (const char* name : {"ad-00004-gone.png", "ad-00002-renamed.png", "logo.png",
                           "ad-00004-gone.png.txt", "ad-1.png"})
    WriteFileBytes(directory / name, "old");
  // The second advertisement is now called Second, so ad-00002-renamed.png has to go although
  // number 2 still exists. The names that stay lack the five-digit number or do not end in .png.
  const std::vector<test::FixtureAd> ads = {MakeAd("First", "First"), MakeAd("Second", "Second"),
                                            MakeAd("Third", "\x1b[0;32mThird")};
  size_t written = 0;
  ASSERT_EQ(ExportPictures(test::Exported(ads), directory.string(), written), "");
  // Three advertisements and all.png.
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(FilesIn(directory), (std::set<std::string>{"ad-00001-first.png", "ad-00002-second.png",
                                                       "ad-00003-third.png", "all.png", "logo.png",
                                                       "ad-00004-gone.png.txt", "ad-1.png"}));
  EXPECT_EQ(SizeOf(ReadFileBytes(directory / "ad-00001-first.png")).Height,
            static_cast<uint32_t>(kBlockRows * kCellHeight));
  EXPECT_EQ(SizeOf(ReadFileBytes(directory / "all.png")).Height,
            static_cast<uint32_t>(3 * kBlockRows * kCellHeight));
}

TEST(PngExportTest, TheListPictureHoldsTheNewestOnesThatFit) {
  ScratchDir scratch;
  std::vector<test::FixtureAd> ads;
  // The <= adds one advertisement more than the list picture holds, and its height must stay at
  // the limit.
  for (size_t i = 0; i <= kListPictureAds; ++i) ads.push_back(MakeAd("", ""));
  size_t written = 0;
  ASSERT_EQ(ExportPictures(test::Exported(ads), scratch.Root().string(), written), "");
  EXPECT_EQ(SizeOf(ReadFileBytes(scratch.Root() / "all.png")).Height,
            static_cast<uint32_t>(kListPictureAds * kBlockRows * kCellHeight));
}

TEST(PngExportTest, NoAdvertisementsLeaveNoListPicture) {
  ScratchDir scratch;
  WriteFileBytes(scratch.Root() / "all.png", "old");
  WriteFileBytes(scratch.Root() / "ad-00001-old.png", "old");
  // Starts at 1 so that the 0 below must come from the call.
  size_t written = 1;
  ASSERT_EQ(ExportPictures({}, scratch.Root().string(), written), "");
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(FilesIn(scratch.Root()).empty());
}

TEST(PngExportTest, AMissingDirectoryIsOneLineAndNothingWritten) {
  ScratchDir scratch;
  const std::vector<test::FixtureAd> ads = {MakeAd("First", "First")};
  size_t written = 0;
  const std::string missing = (scratch.Root() / "missing").string();
  EXPECT_EQ(ExportPictures(test::Exported(ads), missing, written),
            missing + ": No such file or directory");
  EXPECT_EQ(written, 0u);
  // The missing directory is not created for the caller.
  EXPECT_TRUE(FilesIn(scratch.Root()).empty());
}

}  // namespace
}  // namespace vek
