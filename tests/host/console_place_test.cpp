// Where the consoles live: the node a socket is named after, and a directory that is the
// door's user's alone.
#include "host/console_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

// Later switches win, so /M2 /M5 gives 5, while one without a number is passed over. /M0 counts as
// given yet yields node 1, the same number as the default, which is why the flag is reported
// separately.
TEST(ConsolePlaceTest, TheNodeIsTheLastNumericMSwitch) {
  struct Case {
    std::vector<std::string> Arguments;
    int Node;
    bool Given;
  };
  const Case cases[] = {
      {{"vekbbs"}, 1, false},
      {{"vekbbs", "/M3"}, 3, true},
      {{"vekbbs", "/m12"}, 12, true},
      {{"vekbbs", "/M123"}, 12, true},  // the door keeps two characters
      {{"vekbbs", "/M2", "/M5"}, 5, true},
      {{"vekbbs", "/MX"}, 1, false},
      {{"vekbbs", "/M0"}, 1, true},
      {{"vekbbs", "/M"}, 1, false},
      {{"/M7"}, 1, false},  // the program's own name is no switch
      {{"vekbbs", "--dir=/M4", "/L"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    // Starts as the wrong answer, so the call must write it in both directions.
    bool given = !c.Given;
    EXPECT_EQ(ConsoleNode(c.Arguments, given), c.Node);
    EXPECT_EQ(given, c.Given);
  }
}

// The pid goes in before .sock, so the name keeps its ending; a path without that ending gets the
// pid at its end.
TEST(ConsolePlaceTest, ASecondDoorsSocketCarriesItsPid) {
  EXPECT_EQ(ConsoleDuplicatePath("/run/user/1000/vekbbs/node1.sock", 4242),
            "/run/user/1000/vekbbs/node1-4242.sock");
  EXPECT_EQ(ConsoleDuplicatePath("/srv/bbs/console", 7), "/srv/bbs/console-7");
}

TEST(ConsolePlaceTest, OnlyAPrivateDirectoryOfOurOwnIsTaken) {
  ScratchDir scratch;
  const std::string root = scratch.Root().string();
  std::filesystem::create_directory(root + "/wide");
  // Set by chmod because the mode of a newly created directory depends on the umask, and the
  // expected message names 0755 exactly.
  chmod((root + "/wide").c_str(), 0755);
  std::filesystem::create_directory(root + "/target");
  chmod((root + "/target").c_str(), 0700);
  // The link leads to a directory that passes on its own, so the refusal shows that links are not
  // followed.
  std::filesystem::create_directory_symlink(root + "/target", root + "/link");
  scratch.WriteFile("file", "");
  struct Case {
    std::string Name;
    std::string Error;  // empty: taken
  };
  // "new" does not exist yet and is made by the call, but only that last step of a path is:
  // "missing/below" fails because its parent is absent.
  const Case cases[] = {
      {"new", ""},
      {"target", ""},
      {"wide", root + "/wide has mode 0755, not 0700"},
      {"link", root + "/link is not a directory"},
      {"file", root + "/file is not a directory"},
      {"missing/below", "cannot make " + root + "/missing/below: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    EXPECT_EQ(PrepareConsoleDirectory(root + "/" + c.Name, error), c.Error.empty());
    EXPECT_EQ(error, c.Error);
  }
  struct stat made {};
  ASSERT_EQ(stat((root + "/new").c_str(), &made), 0);
  // The mask drops the file type and keeps the permission and special bits, so exactly 0700 is
  // required.
  EXPECT_EQ(made.st_mode & 07777, 0700u);
}

TEST(ConsolePlaceTest, ADirectoryOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  ScratchDir scratch;
  const std::string path = scratch.Root().string() + "/theirs";
  std::filesystem::create_directory(path);
  // The mode is already right, which leaves the owner as the only ground for refusal.
  chmod(path.c_str(), 0700);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  std::string error;
  EXPECT_FALSE(PrepareConsoleDirectory(path, error));
  EXPECT_EQ(error, path + " belongs to uid 65534, not to uid 0");
}

TEST(ConsolePlaceTest, TheDefaultPlaceFollowsTheRuntimeDirectory) {
  ScratchDir scratch;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string kept = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
  std::string directory;
  std::string error;
  // EXPECT rather than ASSERT, so a failure still reaches the lines that restore the environment
  // for later tests.
  EXPECT_TRUE(ConsoleDirectory(directory, error)) << error;
  EXPECT_EQ(directory, scratch.Root().string() + "/vekbbs");
  if (saved != nullptr) {
    setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

// Selection goes by name, since these are plain files: "other.sock" lacks the node prefix and
// "node3" the ending. The result is sorted, and node1-77.sock precedes node1.sock because '-'
// sorts before '.'.
TEST(ConsolePlaceTest, TheListingFindsTheNodesSocketsOnly) {
  ScratchDir scratch;
  for (const char* name : {"node2.sock", "node1.sock", "node1-77.sock", "other.sock", "node3"})
    scratch.WriteFile(name, "");
  const std::string root = scratch.Root().string();
  EXPECT_EQ(ConsoleSockets(root),
            (std::vector<std::string>{root + "/node1-77.sock", root + "/node1.sock",
                                      root + "/node2.sock"}));
}

}  // namespace
}  // namespace vek
