/*
 * Writes files in a scratch directory through WriteOutputFile and checks both the line it returns,
 * empty on success, and what is then on disk. A target is either replaced whole or left as it was,
 * so several tests also list the directory to catch a leftover. The umask, the file size limit and
 * the signal handler that two tests change belong to the whole process, so they are put back
 * before the results are checked.
 */
#include "vekads/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

// The iterator also gives names that start with a dot, so a hidden leftover would show.
std::set<std::string> FilesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const std::filesystem::path& path) {
  // Zeroed first, so a failed stat gives mode 0, which matches no expected mode.
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(OutputFileTest, ReplacesAFileWholeKeepingItsMode) {
  ScratchDir scratch;
  const std::filesystem::path page = scratch.Root() / "ads.html";
  WriteFileBytes(page, "old page");
  chmod(page.c_str(), 0640);
  EXPECT_EQ(WriteOutputFile(page.string(), "new page"), "");
  EXPECT_EQ(ReadFileBytes(page), "new page");
  EXPECT_EQ(ModeOf(page), 0640u);
  EXPECT_EQ(FilesIn(scratch.Root()), std::set<std::string>{"ads.html"});
}

TEST(OutputFileTest, AFileThatHoldsItAlreadyIsLeftAlone) {
  ScratchDir scratch;
  const std::filesystem::path page = scratch.Root() / "ads.html";
  WriteFileBytes(page, "same page");
  // An hour back, so that a rewrite shows however coarse the file system's times are.
  const auto then = std::filesystem::last_write_time(page) - std::chrono::hours(1);
  std::filesystem::last_write_time(page, then);
  EXPECT_EQ(WriteOutputFile(page.string(), "same page"), "");
  EXPECT_EQ(std::filesystem::last_write_time(page), then);
  // Same length, one letter different: comparing sizes is not enough to skip the write.
  EXPECT_EQ(WriteOutputFile(page.string(), "same pagE"), "");
  EXPECT_EQ(ReadFileBytes(page), "same pagE");
  EXPECT_NE(std::filesystem::last_write_time(page), then);
}

TEST(OutputFileTest, ANewFileIsReadableByTheWebServer) {
  ScratchDir scratch;
  // The mask is fixed at 022 so that the expected 0644 does not hang on the environment of the
  // test run.
  const mode_t mask = umask(022);
  const std::filesystem::path page = scratch.Root() / "ads.html";
  EXPECT_EQ(WriteOutputFile(page.string(), "page"), "");
  umask(mask);
  EXPECT_EQ(ModeOf(page), 0644u);
}

struct BadTarget {
  const char* Name;
  std::string Path;   // under the scratch directory unless it starts with /
  std::string Cause;  // the end of the line
};

TEST(OutputFileTest, ABadTargetIsOneLineThatNamesItAndNothingIsWritten) {
  ScratchDir scratch;
  std::filesystem::create_directory(scratch.Root() / "dir");
  WriteFileBytes(scratch.Root() / "file", "kept");
  // The last case uses sysfs because it lets nobody create files there, root included.
  const BadTarget kCases[] = {
      {"its directory missing", "missing/ads.html", ": No such file or directory"},
      {"a directory", "dir", ": a directory, not a file"},
      {"a name ending in a slash", "dir/", ": a directory, not a file"},
      {"a file for a directory", "file/ads.html", ": Not a directory"},
      {"a device", "/dev/null", ": not a regular file"},
      {"a directory nobody may create files in", "/sys/vekads-test.html", ": Permission denied"},
  };
  for (const BadTarget& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string path = c.Path.starts_with("/") ? c.Path : (scratch.Root() / c.Path).string();
    const std::string problem = WriteOutputFile(path, "page");
    EXPECT_TRUE(problem.starts_with(path)) << problem;
    EXPECT_TRUE(problem.ends_with(c.Cause)) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
  EXPECT_EQ(FilesIn(scratch.Root()), (std::set<std::string>{"dir", "file"}));
  EXPECT_TRUE(FilesIn(scratch.Root() / "dir").empty());
  EXPECT_EQ(ReadFileBytes(scratch.Root() / "file"), "kept");
}

// The disk filling part way: the old page stays, and no part of the new one is left over.
TEST(OutputFileTest, AWriteThatFailsPartWayLeavesTheOldFile) {
  ScratchDir scratch;
  const std::filesystem::path page = scratch.Root() / "ads.html";
  WriteFileBytes(page, "old page");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Past the limit the kernel sends SIGXFSZ, which would end the test process; with it ignored,
  // the write fails with EFBIG, the "File too large" below. Of the 10000 bytes at most 4096 fit in
  // a file. Only the soft limit is lowered, so it can be raised again.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &limited);
  const std::string problem = WriteOutputFile(page.string(), std::string(10000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(problem, page.string() + ": File too large");
  EXPECT_EQ(ReadFileBytes(page), "old page");
  EXPECT_EQ(FilesIn(scratch.Root()), std::set<std::string>{"ads.html"});
}

}  // namespace
}  // namespace vek
