#include "install/node_editor.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "tests/install/failing_files.h"
#include "tests/install/install_run.h"

namespace vek {
namespace {

using ::testing::HasSubstr;

constexpr char kSettings[] = "C:\\VEK\\\r\nLOG\r\nA.ANS\r\nA.ASC\r\nL.ANS\r\nL.ASC\r\n";

// Keys for "C": the node, three names, the BBS type, the com port, Fossil and XFossil, the
// locked baud rate, the port line, Color1 and Mono.
struct NodeAnswers {
  std::string Node{}, First{}, Last{}, BbsName{}, BbsType{}, ComPort{};
  char Fossil = 'n', XFossil = 'n';
  std::string LockBaud{}, PortLine{};
  char Color1 = 'n', Mono = 'n';

  std::string Keys() const {
    return "C" + Node + "\r" + First + "\r" + Last + "\r" + BbsName + "\r" + BbsType + "\r" +
           ComPort + "\r" + Fossil + XFossil + LockBaud + "\r" + PortLine + "\r" + Color1 + Mono;
  }
};

class NodeEditorTest : public InstallRunTest {
 protected:
  void SetUp() override {
    InstallRunTest::SetUp();
    dir.WriteFile("VEKBBS.DAT", kSettings);
  }
  int Configure(const NodeAnswers& answers, std::string_view after = "Q") {
    host.TypeKeys(answers.Keys() + std::string(after));
    return RunInstall();
  }
  // The node window's interior while the program waits at the question this many keys in.
  std::string ScreenAt(std::string_view keys) {
    StartRun();
    host.ForgetKeys();
    host.TypeKeys(keys);
    EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
    return WindowText(5, 12, 20, 62);
  }
};

TEST(NodeFileNameTest, TheAnswerGoesBetweenVekAndTheExtension) {
  struct Case {
    std::string node, name;
  };
  const Case cases[] = {{"L", "vek.ctl"},    {"l", "vek.ctl"}, {"2", "vek2.ctl"},
                        {"l2", "vekl2.ctl"}, {"", "vek.ctl"},  {"12345", "vek12345.ctl"}};
  for (const Case& c : cases) {
    EXPECT_EQ(NodeFileName(c.node), c.name) << c.node;
    EXPECT_TRUE(IsValidNodeFileName(c.node)) << c.node;
  }
}

TEST(NodeFileNameTest, AnAnswerThatMakesNoDosFileNameIsRefused) {
  for (std::string node :
       {"123456", "..", "1.2", "a\\b", "a/b", "c:", "x y", " 1", "*",    "a?",   "<",
        "|",      "\"", "+",   ",",    ";",   "=",  "[",   "]",  "\x01", "\x7f", "\x82"}) {
    EXPECT_FALSE(IsValidNodeFileName(node)) << node;
  }
}

TEST_F(NodeEditorTest, TheNodeAnswerNamesTheFile) {
  struct Case {
    std::string node, file;
  };
  const Case cases[] = {
      {"L", "vek.ctl"}, {"l", "vek.ctl"}, {"2", "vek2.ctl"}, {"l2", "vekl2.ctl"}, {"", "vek.ctl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    StartRun();
    host.ForgetKeys();
    for (const Case& earlier : cases) std::filesystem::remove(dir.Path(earlier.file));
    EXPECT_EQ(Configure({.Node = c.node, .First = "Sam"}), 0);
    EXPECT_EQ(dir.ReadFile(c.file), "SYSOPFIRST Sam\r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE \r\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"VEKBBS.DAT", c.file}));
  }
}

TEST_F(NodeEditorTest, AllEntersAndNoYesWriteExactlyFourLines) {
  // A different "no" at each yes/no question; F1 comes as a zero and a scan code.
  host.TypeKeys("C2\r\r\r\r\r\r");
  host.TypeKeys("N");
  host.TypeKeys("\x1b");
  host.TypeKeys("\r\r");
  host.TypeKeys("\r");
  host.TypeKeyCode(KeyCode(59, 0));
  host.TypeKeys("Q");
  EXPECT_EQ(RunInstall(), 0);
  EXPECT_EQ(dir.ReadFile("vek2.ctl"), "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE \r\n");
}

TEST_F(NodeEditorTest, EveryYesAndEveryAnswerWriteAllElevenLinesInOrder) {
  const NodeAnswers all{.Node = "1",
                        .First = "Sam",
                        .Last = "Sysop",
                        .BbsName = "  The  Copper Kettle ",
                        .BbsType = "doorsys",
                        .ComPort = "2",
                        .Fossil = 'Y',
                        .XFossil = 'y',
                        .LockBaud = "38400",
                        .PortLine = "PORT3 03E8 15",
                        .Color1 = 'y',
                        .Mono = 'Y'};
  EXPECT_EQ(Configure(all), 0);
  EXPECT_EQ(dir.ReadFile("vek1.ctl"),
            "SYSOPFIRST Sam\r\n"
            "SYSOPLAST Sysop\r\n"
            "BBSNAME   The  Copper Kettle \r\n"
            "BBSTYPE doorsys\r\n"
            "COMPORT 2\r\n"
            "FOSSIL\r\n"
            "XFOSSIL\r\n"
            "LockBaud 38400\r\n"
            "PORT3 03E8 15\r\n"
            "Color1\r\n"
            "Mono\r\n");
}

TEST_F(NodeEditorTest, AnswersAreWrittenAsTypedWithoutChecks) {
  const std::string long_name = std::string(300, 'n');
  EXPECT_EQ(Configure({.Node = "3",
                       .BbsName = long_name,
                       .BbsType = "WILDCAT",
                       .ComPort = "x",
                       .PortLine = "03E8 15"}),
            0);
  EXPECT_EQ(dir.ReadFile("vek3.ctl"), "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME " +
                                          std::string(255, 'n') +
                                          "\r\nBBSTYPE WILDCAT\r\nCOMPORT x\r\n03E8 15\r\n");
}

TEST_F(NodeEditorTest, TheScreensShowTheirHelpAndQuestions) {
  const std::string node_window = [&] {
    ScreenAt("C");
    return WindowText(5, 42, 10, 25);
  }();
  EXPECT_EQ(node_window, "What node?\n\n\n\n\n\n\n\n");
  EXPECT_EQ(host.AttrAt(43, 6), 0x1F);

  EXPECT_EQ(ScreenAt("C1\rSam\r"),
            "Enter Sysop First Name\nSam\n\nEnter Sysop Last Name\n" + std::string(14, '\n'));
  EXPECT_EQ(host.AttrAt(13, 6), 0x1F);

  const std::string bbs_type = ScreenAt("C1\r\r\r\r");
  EXPECT_THAT(bbs_type, HasSubstr("BBS Type Specifies the type of bbs software under\n"
                                  "which Vek-Orb  will be run. Valid bbs types include:\n\n"
                                  "DOORSYS - The DOOR.SYS format (Wildcat!,GAP,TAG, etc)\n"));
  EXPECT_THAT(bbs_type, HasSubstr("CALLINFO - Old Wildcat 2.xx(obsolete dropfile CALLINFO.BBS)\n"
                                  "\nEnter BBS Type\n"));
  EXPECT_EQ(host.AttrAt(13, 6), 0x1E);   // the heading yellow
  EXPECT_EQ(host.AttrAt(13, 9), 0x1A);   // the list light green
  EXPECT_EQ(host.AttrAt(13, 22), 0x1A);  // and the question after it

  EXPECT_THAT(ScreenAt("C1\r" + std::string(8, '\r')),
              HasSubstr("address $03E8 was needed use the following:\n"
                        "PORT3 03E8 15\n"
                        "Enter Port Address (With the word port)\n"));
  EXPECT_THAT(ScreenAt("C1\r" + std::string(9, '\r')),
              HasSubstr("a \"1\" is passed in the graphics parameter of the\n"));
  EXPECT_EQ(ScreenAt("C1\r" + std::string(9, '\r') + "n"),
            "Mono - Will disable color on the local side.\n"
            "(Necessary if you are running a monochrome system)\n\n"
            "Mono? Y/N\n" +
                std::string(14, '\n'));
}

TEST_F(NodeEditorTest, AnInterruptedRunLeavesTheOldFile) {
  const std::string old = "BBSTYPE DOORSYS\r\nCOMPORT 2\r\n";
  // The keys run out, or Ctrl-C at a line question (at a yes/no question it is only a no).
  for (std::string_view stop : {"", "\x03"}) {
    StartRun();
    host.ForgetKeys();
    host.Stalled = false;
    dir.WriteFile("vek2.ctl", old);
    host.TypeKeys("C2\rSam\rSysop\rMy BBS\rQUICK\r\ryn" + std::string(stop));
    EXPECT_EQ(RunInstall(), stop.empty() ? TestHost::kStallExitCode : 255);
    EXPECT_EQ(host.Stalled, stop.empty());
    EXPECT_EQ(dir.ReadFile("vek2.ctl"), old);
    EXPECT_EQ(Files(), (std::vector<std::string>{"VEKBBS.DAT", "vek2.ctl"}));
  }
}

// A node file that links to one shared by several nodes is written through the link: the
// shared file takes the answers and keeps its mode, and the link stays.
TEST_F(NodeEditorTest, ALinkedNodeFileIsWrittenThroughTheLink) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path("shared"));
  dir.WriteFile("shared/VEK.CTL", "BBSTYPE QUICK\r\n");
  fs::permissions(dir.Path("shared/VEK.CTL"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(dir.Path("shared/VEK.CTL"), dir.Path("VEK2.CTL"));
  EXPECT_EQ(Configure({.Node = "2", .First = "Sam", .BbsType = "DOORSYS"}), 0);
  EXPECT_TRUE(fs::is_symlink(dir.Path("VEK2.CTL")));
  EXPECT_EQ(fs::read_symlink(dir.Path("VEK2.CTL")), dir.Path("shared/VEK.CTL"));
  EXPECT_EQ(dir.ReadFile("shared/VEK.CTL"),
            "SYSOPFIRST Sam\r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE DOORSYS\r\n");
  EXPECT_EQ(fs::status(dir.Path("shared/VEK.CTL")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Files(), (std::vector<std::string>{"VEK2.CTL", "VEKBBS.DAT", "shared"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("shared")), {}),
            1);  // nothing left beside
}

TEST_F(NodeEditorTest, ANodeThatMakesNoFileNameIsRefusedAndNoFileMade) {
  host.TypeKeys("C..\r");
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  EXPECT_EQ(WindowText(5, 42, 10, 25),
            "What node?\n..\n\nNo valid file name.\nA node is L, or up to\n5 letters or digits.\n"
            "Press a key\n\n");
  StartRun();
  host.ForgetKeys();
  host.TypeKeys("C..\rxC123456\rxQ");
  EXPECT_EQ(RunInstall(), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"VEKBBS.DAT"});
}

TEST_F(NodeEditorTest, AFileThatCannotBeWrittenStaysAsItWasAndTheMenuComesBack) {
  const std::string old = "BBSTYPE DOORSYS\r\n";
  struct Case {
    const char* what;
    PlantedFailures failures;
    const char* message;
    int top, left, rows, columns;  // the window that shows it
  };
  const Case cases[] = {
      {"read-only", {5, 0, 0}, "vek2.ctl\nwas not written:\naccess denied.\n", 5, 42, 10, 25},
      {"write-protected",
       {150, 0, 0},
       "vek2.ctl\nwas not written:\ndisk write-protected.\n",
       5,
       42,
       10,
       25},
      {"disk full", {0, 101, 0}, "vek2.ctl\nwas not written:\ndisk write error.\n", 5, 12, 20, 62},
      {"not put in place",
       {0, 0, 5},
       "vek2.ctl\nwas not written:\naccess denied.\n",
       5,
       12,
       20,
       62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    host.ForgetKeys();
    dir.WriteFile("vek2.ctl", old);
    FailingFiles failing(host.RealFiles(), c.failures);
    host.UseFiles(&failing);
    const std::string keys = c.failures.Create != 0 ? "C2\r" : NodeAnswers{.Node = "2"}.Keys();
    host.TypeKeys(keys);
    EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
    EXPECT_THAT(WindowText(c.top, c.left, c.rows, c.columns), HasSubstr(c.message));
    StartRun();
    host.ForgetKeys();
    host.TypeKeys(keys + "xQ");
    EXPECT_EQ(RunInstall(), 0);
    host.UseFiles(nullptr);
    EXPECT_EQ(dir.ReadFile("vek2.ctl"), old);
    EXPECT_EQ(Files(), (std::vector<std::string>{"VEKBBS.DAT", "vek2.ctl"}));
  }
}

}  // namespace
}  // namespace vek
