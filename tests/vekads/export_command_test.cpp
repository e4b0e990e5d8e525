#include "vekads/export_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/vekads/export_fixture.h"

namespace vek {
namespace {

struct OptionsCase {
  std::vector<std::string_view> Options;
  std::string Problem;
};

TEST(ExportCommandTest, ReadsItsOptions) {
  const OptionsCase kCases[] = {
      {{"--html=ads.html"}, ""},
      {{"--png=pictures", "--text=ads.txt", "--html=a.html"}, ""},
      {{}, "export: say what to write: --html=FILE, --png=DIR or --text=FILE"},
      {{"--html="}, "export: --html= needs a name after the ="},
      {{"--html"}, "export: unknown option --html"},
      {{"--pdf=ads.pdf"}, "export: unknown option --pdf=ads.pdf"},
  };
  for (const OptionsCase& c : kCases) {
    SCOPED_TRACE(c.Problem);
    ExportTargets targets;
    EXPECT_EQ(ReadExportOptions(c.Options, targets), c.Problem);
  }
  ExportTargets targets;
  const std::vector<std::string_view> all = {"--png=p", "--text=t", "--html=h"};
  ASSERT_EQ(ReadExportOptions(all, targets), "");
  EXPECT_EQ(targets.HtmlFile, "h");
  EXPECT_EQ(targets.PictureDirectory, "p");
  EXPECT_EQ(targets.TextFile, "t");
}

struct RunResult {
  int ExitCode;
  std::string Out;
  std::string Err;
};

RunResult Exported(const ExportTargets& targets) {
  const std::vector<test::FixtureAd> ads = {test::MakeAd("Joe's", "Joe's")};
  std::ostringstream out, err;
  const int code = RunExport(targets, test::Exported(ads), "now", out, err);
  return {code, out.str(), err.str()};
}

TEST(ExportCommandTest, WritesEveryTargetAndSaysSo) {
  ScratchDir scratch;
  const std::string root = scratch.Root().string();
  const RunResult result = Exported({root + "/ads.html", root, root + "/ads.txt"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.Out, "wrote " + root + "/ads.html\nwrote " + root +
                            "/ads.txt\nwrote 2 pictures into " + root + "\n");
  EXPECT_NE(ReadFileBytes(scratch.Root() / "ads.html").find("Joe's"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(scratch.Root() / "ad-00001-joe-s.png"));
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
    const RunResult result = Exported(targets);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(result.Err.starts_with("vekads: " + root + "/missing")) << result.Err;
    EXPECT_TRUE(result.Err.ends_with(": No such file or directory\n")) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
  }
}

}  // namespace
}  // namespace vek
