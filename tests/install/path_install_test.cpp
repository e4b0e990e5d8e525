#include "install/path_install.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/install/failing_files.h"
#include "tests/install/install_run.h"

namespace vek {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kSettings[] =
    "C:\\DOORS\\VEK\\\r\nC:\\DOORS\\VEK\\VEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\n"
    "LASTAD.ANS\r\nLASTAD.ASC\r\n";

class PathInstallTest : public InstallRunTest {
 protected:
  // "I" with these answers, a key for the notice of the data files created (the menu takes
  // none), then Q.
  int Install(const std::vector<std::string>& answers, std::string_view after = "Q") {
    host.TypeKeys("I" + Lines(answers) + " " + std::string(after));
    return RunInstall();
  }
};

TEST_F(PathInstallTest, SixEntersRewriteTheSameSixLines) {
  dir.WriteFile("VEKBBS.DAT", std::string(kSettings) + "a seventh line\r\n");
  dir.WriteFile("ALLADS.ANS", "ads");
  EXPECT_EQ(Install({"", "", "", "", "", ""}), 0);
  EXPECT_EQ(dir.ReadFile("VEKBBS.DAT"), kSettings);
  // Replaced under its own name; the data files that were missing are there, empty.
  EXPECT_EQ(Files(), (std::vector<std::string>{"ALLADS.ANS", "ALLADS.ASC", "LASTAD.ANS",
                                               "LASTAD.ASC", "VEKBBS.DAT"}));
  EXPECT_EQ(dir.ReadFile("ALLADS.ANS"), "ads");
  EXPECT_EQ(dir.ReadFile("LASTAD.ASC"), "");
}

// The door stores into five files it does not create: the install program makes the missing
// ones, empty, and says which; one it cannot make is named with the cause. Nothing to make,
// nothing said.
TEST_F(PathInstallTest, TheMissingDataFilesAreCreatedEmptyAndNamed) {
  dir.WriteFile("VEKBBS.DAT", kSettings);
  dir.WriteFile("LASTAD.ANS", "last");
  host.TypeKeys("I" + Lines({"", "", "", "", "", ""}));
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  EXPECT_THAT(WindowText(5, 12, 18, 56),
              HasSubstr("\nC:\\DOORS\\VEK\\VEKBBS.LOG\nwas not created: no such directory.\n"
                        "Created ALLADS.ANS, empty.\nCreated ALLADS.ASC, empty.\n"
                        "Created LASTAD.ASC, empty.\nPress a key\n"));
  EXPECT_EQ(dir.ReadFile("LASTAD.ANS"), "last");

  StartRun();
  host.ForgetKeys();
  host.TypeKeys("I" + Lines({"", "", "", "", "", ""}));
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  EXPECT_THAT(WindowText(5, 12, 18, 56), Not(HasSubstr("Created")));
}

TEST_F(PathInstallTest, AnswersAreKeptExactlyAsTyped) {
  dir.WriteFile("VEKBBS.DAT", kSettings);
  EXPECT_EQ(Install({"c:\\doors\\vek", " ", "", "x`$y", std::string(300, 'p'), "Last.Asc "}), 0);
  EXPECT_EQ(dir.ReadFile("VEKBBS.DAT"), "c:\\doors\\vek\r\n \r\nALLADS.ANS\r\nx`$y\r\n" +
                                            std::string(255, 'p') + "\r\nLast.Asc \r\n");
}

TEST_F(PathInstallTest, TheWindowShowsHeadingValueAndPromptInTheirColours) {
  dir.WriteFile("VEKBBS.DAT", kSettings);
  host.TypeKeys("I");
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  EXPECT_THAT(WindowText(5, 12, 18, 56), StartsWith("Current Path to Vek-BBS\n"
                                                    "C:\\DOORS\\VEK\\\n"
                                                    "Enter New Path - With Trailing '\\' "
                                                    "(ENTER = KEEP)\n"
                                                    "\n"));
  EXPECT_EQ(host.AttrAt(13, 6), 0x1E);  // heading yellow
  EXPECT_EQ(host.AttrAt(13, 7), 0x1F);  // value white
  EXPECT_EQ(host.AttrAt(13, 8), 0x1A);  // prompt light green
  EXPECT_EQ(host.CharAt(12, 5), 0xDA);
  EXPECT_EQ(host.CharAt(67, 22), 0xD9);
}

TEST_F(PathInstallTest, AShortFileShowsEmptyValuesAndIsWrittenWithSixLines) {
  dir.WriteFile("vekbbs.dat", "C:\\VEK\\\r\nVEK.LOG\r\n");
  host.TypeKeys("I" + Lines({"", "", ""}));
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  // The third value scrolls up as the questions go on; its row is empty, in white.
  const std::string window = WindowText(5, 12, 18, 56);
  EXPECT_THAT(window, HasSubstr("Current Path and Filename of BBS ASCII File\n\nEnter New Path"));
  StartRun();
  host.ForgetKeys();
  EXPECT_EQ(Install({"", "", "", "", "", "LAST.ASC"}), 0);
  EXPECT_EQ(dir.ReadFile("vekbbs.dat"), "C:\\VEK\\\r\nVEK.LOG\r\n\r\n\r\n\r\nLAST.ASC\r\n");
}

TEST_F(PathInstallTest, ASecondInstallShowsAndKeepsTheFirstOnesAnswers) {
  dir.WriteFile("VEKBBS.DAT", kSettings);
  host.TypeKeys("I" + Lines({"D:\\NEW\\", "", "", "", "", ""}) + " I");
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  EXPECT_THAT(WindowText(5, 12, 18, 56), StartsWith("Current Path to Vek-BBS\nD:\\NEW\\\n"));
  StartRun();
  host.ForgetKeys();
  host.TypeKeys("I" + Lines({"D:\\NEW\\", "", "", "", "", ""}) + " I" +
                Lines({"", "", "", "", "", "SECOND"}) + " Q");
  EXPECT_EQ(RunInstall(), 0);
  EXPECT_EQ(dir.ReadFile("VEKBBS.DAT"),
            "D:\\NEW\\\r\nC:\\DOORS\\VEK\\VEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\n"
            "LASTAD.ANS\r\nSECOND\r\n");
}

TEST_F(PathInstallTest, AnInterruptedRunLeavesTheOldFile) {
  const std::string old = std::string(kSettings) + "extra\r\n";
  for (std::string_view stop : {"", "\x03"}) {  // the keys run out, or Ctrl-C
    StartRun();
    host.ForgetKeys();
    host.Stalled = false;
    dir.WriteFile("VEKBBS.DAT", old);
    host.TypeKeys("I" + Lines({"X", "Y", "Z", "", ""}) + std::string(stop));
    EXPECT_EQ(RunInstall(), stop.empty() ? TestHost::kStallExitCode : 255);
    EXPECT_EQ(host.Stalled, stop.empty());
    EXPECT_EQ(dir.ReadFile("VEKBBS.DAT"), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"VEKBBS.DAT"});
  }
}

// Sysops link one settings file into every node: the file behind the link takes the answers
// and keeps its mode, and the link stays.
TEST_F(PathInstallTest, ALinkedSettingsFileIsWrittenThroughTheLink) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path("shared"));
  dir.WriteFile("shared/vekbbs.dat", kSettings);
  fs::permissions(dir.Path("shared/vekbbs.dat"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("shared/vekbbs.dat", dir.Path("VEKBBS.DAT"));
  EXPECT_EQ(Install({"D:\\VEK\\", "", "", "", "", ""}), 0);
  EXPECT_TRUE(fs::is_symlink(dir.Path("VEKBBS.DAT")));
  EXPECT_EQ(fs::read_symlink(dir.Path("VEKBBS.DAT")), "shared/vekbbs.dat");
  EXPECT_EQ(dir.ReadFile("shared/vekbbs.dat"),
            "D:\\VEK\\\r\nC:\\DOORS\\VEK\\VEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\n"
            "LASTAD.ANS\r\nLASTAD.ASC\r\n");
  EXPECT_EQ(fs::status(dir.Path("shared/vekbbs.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Beside the link only the data files that were missing, made empty.
  EXPECT_EQ(Files(), (std::vector<std::string>{"ALLADS.ANS", "ALLADS.ASC", "LASTAD.ANS",
                                               "LASTAD.ASC", "VEKBBS.DAT", "shared"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("shared")), {}),
            1);  // nothing left beside
}

TEST_F(PathInstallTest, AFileThatCannotBeWrittenStaysAsItWasAndTheMenuComesBack) {
  struct Case {
    const char* what;
    PlantedFailures failures;
    const char* reason;
  };
  const Case cases[] = {
      {"read-only", {5, 0, 0}, "access denied."},
      {"no such directory", {3, 0, 0}, "no such directory."},
      {"write-protected", {150, 0, 0}, "disk write-protected."},
      {"disk full", {0, 101, 0}, "disk write error."},
      {"not put in place", {0, 0, 5}, "access denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    host.ForgetKeys();
    dir.WriteFile("VEKBBS.DAT", kSettings);
    FailingFiles failing(host.RealFiles(), c.failures);
    host.UseFiles(&failing);
    host.TypeKeys("I" + Lines({"NEW", "", "", "", "", ""}));
    EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
    const std::string window = WindowText(5, 12, 18, 56);
    EXPECT_THAT(window, HasSubstr("VEKBBS.DAT\nwas not written:\n" + std::string(c.reason) +
                                  "\nPress a key\n"));
    StartRun();
    host.ForgetKeys();
    // The menu again after a key; the answers are still the current values.
    host.TypeKeys("I" + Lines({"NEW", "", "", "", "", ""}) + "x" + "I");
    EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
    host.UseFiles(nullptr);
    EXPECT_THAT(WindowText(5, 12, 18, 56), StartsWith("Current Path to Vek-BBS\nNEW\n"));
    EXPECT_EQ(dir.ReadFile("VEKBBS.DAT"), kSettings);
    EXPECT_EQ(Files(), std::vector<std::string>{"VEKBBS.DAT"});
  }
}

}  // namespace
}  // namespace vek
