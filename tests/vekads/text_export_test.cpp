/*
 * Compares the whole text list with the ASCII blocks of the fixtures, last advertisement first,
 * and checks the wording of its opening line.
 */
#include "vekads/text_export.h"

#include <gtest/gtest.h>

#include "tests/vekads/export_fixture.h"

namespace vek {
namespace {

TEST(TextExportTest, GivesTheAsciiBlocksNewestFirstUnderTheGeneratedLine) {
  const std::vector<test::FixtureAd> ads = {test::MakeAd("First", "\x1b[0;31mFirst"),
                                            test::MakeAd("Second \xdb", "Second \xdb")};
  // The colour codes of First must not show, while the CP437 byte in Second goes out unchanged.
  EXPECT_EQ(TextList(test::Exported(ads), "2026-12-26 06:52 UTC"),
            "2 advertisements, newest first. Generated 2026-12-26 06:52 UTC.\r\n" + ads[1].Ascii +
                ads[0].Ascii);
}

TEST(TextExportTest, NamesOneAdvertisementInTheSingular) {
  const std::vector<test::FixtureAd> ads = {test::MakeAd("Only", "Only")};
  EXPECT_TRUE(TextList(test::Exported(ads), "now").starts_with("1 advertisement, newest first."));
}

}  // namespace
}  // namespace vek
