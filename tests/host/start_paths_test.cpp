#include "host/start_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

class StartPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.Path("bbs/temp1"));
    std::filesystem::create_directories(dir_.Path("doors/vek"));
    dir_.WriteFile("bbs/temp1/door32.sys", "2\r\n");
    std::filesystem::current_path(dir_.Path("bbs"));
  }
  void TearDown() override { std::filesystem::current_path(start_); }

  HostOptions Options(std::string dropfile, std::string directory) {
    HostOptions options;
    options.ProgramArguments = {"vekbbs", "/M1", std::move(dropfile)};
    options.Directory = std::move(directory);
    return options;
  }

  std::filesystem::path start_;
  ScratchDir dir_;
};

// A BBS that does not change directory gives its own relative drop file and the door's
// directory: the drop file is found from where the BBS stood.
TEST_F(StartPathsTest, EntersTheDirectoryAndKeepsTheDropFileFound) {
  HostOptions options = Options("--dropfile=temp1/door32.sys", dir_.Path("doors/vek").string());
  std::string error;
  ASSERT_TRUE(PrepareStartPaths(options, error)) << error;
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_.Path("doors/vek")));
  EXPECT_EQ(options.ProgramArguments[2],
            "--dropfile=" + std::filesystem::absolute(dir_.Path("bbs/temp1/door32.sys")).string());
  EXPECT_EQ(options.ProgramArguments[1], "/M1");
}

TEST_F(StartPathsTest, RefusesWhatIsMissingInOneLine) {
  const struct {
    std::string DropFile;
    std::string Directory;
    std::string Error;
  } cases[] = {
      {"--dropfile=temp1/DOOR32.SYS", "", "--dropfile=temp1/DOOR32.SYS: No such file or directory"},
      {"--DROPFILE=temp1", "", "--DROPFILE=temp1: not a file"},
      {"--dropfile=", "", "--dropfile=: the path is missing (--dropfile=PATH)"},
      {"/M1", "nowhere", "--dir=nowhere: No such file or directory"},
      {"/M1", "temp1/door32.sys", "--dir=temp1/door32.sys: Not a directory"},
  };
  for (const auto& c : cases) {
    HostOptions options = Options(c.DropFile, c.Directory);
    std::string error;
    EXPECT_FALSE(PrepareStartPaths(options, error)) << c.Error;
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_.Path("bbs")));
  }
}

}  // namespace
}  // namespace vek
