#include "vekads/export_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/vekads/export_fixture.h"
#include "vekads/options.h"

namespace vek {
namespace {

struct OptionsCase {
  std::vector<std::string> Arguments;
  ExportTargets Expected;
};

TEST(ExportCommandTest, TakesItsTargetsFromTheCommandLine) {
  const OptionsCase kCases[] = {
      {{"export", "--html=ads.html"}, {"ads.html", "", ""}},
      {{"--png=pictures", "export", "--text", "ads.txt"}, {"", "pictures", "ads.txt"}},
      {{"export", "--text=t", "--html=h", "--png=p"}, {"h", "p", "t"}},
  };
  for (const OptionsCase& c : kCases) {
    std::vector<char*> argv = {const_cast<char*>("vekads")};
    for (const std::string& argument : c.Arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    VekadsOptions options;
    std::string error;
    ASSERT_TRUE(ParseVekadsOptions(static_cast<int>(argv.size() - 1), argv.data(), options, error))
        << error;
    EXPECT_EQ(options.Command, "export");
    EXPECT_EQ(options.HtmlFile, c.Expected.HtmlFile);
    EXPECT_EQ(options.PictureDirectory, c.Expected.PictureDirectory);
    EXPECT_EQ(options.TextFile, c.Expected.TextFile);
  }
}

std::string Export(const ExportTargets& targets, std::string& said) {
  const std::vector<test::FixtureAd> ads = {test::MakeAd("Joe's", "Joe's")};
  std::ostringstream out;
  const std::string problem = ExportAds(targets, test::Exported(ads), "now", out);
  said = out.str();
  return problem;
}

TEST(ExportCommandTest, WritesEveryTargetAndSaysSo) {
  ScratchDir scratch;
  const std::string root = scratch.Root().string();
  std::string said;
  EXPECT_EQ(Export({root + "/ads.html", root, root + "/ads.txt"}, said), "");
  EXPECT_EQ(said, "wrote " + root + "/ads.html\nwrote " + root +
                      "/ads.txt\nwrote 2 pictures into " + root + "\n");
  EXPECT_NE(ReadFileBytes(scratch.Root() / "ads.html").find("Joe's"), std::string::npos);
  EXPECT_NE(ReadFileBytes(scratch.Root() / "ads.txt").find("Joe's"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() / "ad-00001-joe-s.png"));
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() / "all.png"));
}

TEST(ExportCommandTest, OneBadTargetStopsBeforeAnyIsWritten) {
  ScratchDir scratch;
  const std::string root = scratch.Root().string();
  const ExportTargets kCases[] = {
      {root + "/ads.html", root + "/missing", root + "/ads.txt"},
      {root + "/ads.html", root, root + "/missing/ads.txt"},
      {root + "/missing/ads.html", root, root + "/ads.txt"},
  };
  for (const ExportTargets& targets : kCases) {
    std::string said;
    const std::string problem = Export(targets, said);
    EXPECT_EQ(said, "");
    EXPECT_TRUE(problem.starts_with(root + "/missing")) << problem;
    EXPECT_TRUE(problem.ends_with(": No such file or directory")) << problem;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
  }
}

TEST(ExportCommandTest, SaysWhatToWriteWhenNoTargetIsGiven) {
  std::string said;
  EXPECT_EQ(Export({}, said), "export: say what to write: --html=FILE, --png=DIR or --text=FILE");
}

}  // namespace
}  // namespace vek
