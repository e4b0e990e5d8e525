#include "install/install_main.h"

#include <filesystem>
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "machine/video.h"
#include "tests/install/install_run.h"

namespace vek {
namespace {

class InstallMainTest : public InstallRunTest {
 protected:
  void SetUp() override {
    InstallRunTest::SetUp();
    dir.WriteFile("VEKBBS.DAT", "C:\\VEK\\\r\nLOG\r\nA.ANS\r\nA.ASC\r\nL.ANS\r\nL.ASC\r\n");
  }

  // The screen after these keys, with the program waiting for the next one.
  std::vector<VideoCell> ScreenAfter(std::string_view keys) {
    StartRun();
    host.ForgetKeys();
    host.TypeKeys(keys);
    EXPECT_EQ(RunInstall(), TestHost::kStallExitCode) << keys;
    return {&Video.Cells[0][0], &Video.Cells[0][0] + 25 * 80};
  }

  static constexpr char kMenu[] =
      "\n"
      "\n"
      "         Vek-BBS Install Program\n"
      "\n"
      "         What would you like to do?\n"
      "\n"
      "         [I] Install Vek-BBS\n"
      "         [C] Configure Nodes\n"
      "         [A] About Vek-BBS\n"
      "         [H] Help\n"
      "         [Q] Quit\n"
      "\n"
      "\n";
};

TEST_F(InstallMainTest, TheMenuIsAWhiteOnBlueWindowOnABlackScreen) {
  EXPECT_EQ(RunInstall(), TestHost::kStallExitCode);
  EXPECT_EQ(host.CharAt(20, 5), 0xDA);
  EXPECT_EQ(host.CharAt(63, 19), 0xD9);
  EXPECT_EQ(host.AttrAt(20, 5), 0x1F);
  EXPECT_EQ(host.AttrAt(63, 19), 0x1F);
  EXPECT_EQ(WindowText(5, 20, 15, 44), kMenu);
  EXPECT_EQ(host.AttrAt(30, 8), 0x1B);   // title light cyan
  EXPECT_EQ(host.AttrAt(30, 10), 0x13);  // question cyan
  EXPECT_EQ(host.AttrAt(30, 12), 0x1B);  // bracket
  EXPECT_EQ(host.AttrAt(31, 12), 0x1E);  // letter yellow
  EXPECT_EQ(host.AttrAt(33, 12), 0x1B);
  EXPECT_EQ(host.AttrAt(1, 1), 0x07);  // outside the window: cleared on black
  EXPECT_EQ(host.AttrAt(80, 25), 0x07);
  EXPECT_EQ(host.ScreenRowTrimmed(4), "");
  EXPECT_EQ(host.ScreenRowTrimmed(20), "");
}

TEST_F(InstallMainTest, QuitClosesTheWindowAndEndsWithExitCodeZero) {
  for (std::string_view keys : {"Q", "q",
                                "x\x1b"
                                "5q"}) {
    StartRun();
    host.TypeKeys(keys);
    EXPECT_EQ(RunInstall(), 0) << keys;
    EXPECT_FALSE(host.KeysPending());
    EXPECT_EQ(host.ScreenText(), "");
  }
}

TEST_F(InstallMainTest, OtherKeysFunctionAndArrowKeysOnlyRedrawTheMenu) {
  const std::vector<VideoCell> menu = ScreenAfter("z");
  // Up, PgUp, F9, F7 and PgDn have the scan codes of H, I, C, A and Q.
  for (uint8_t scan : {72, 73, 67, 65, 81, 59}) {
    StartRun();
    host.ForgetKeys();
    host.TypeKeyCode(KeyCode(scan, 0));
    EXPECT_EQ(RunInstall(), TestHost::kStallExitCode) << int{scan};
    EXPECT_TRUE(std::equal(menu.begin(), menu.end(), &Video.Cells[0][0])) << int{scan};
  }
  EXPECT_TRUE(ScreenAfter("x5\r ") == menu);
}

TEST_F(InstallMainTest, AboutOpensOverTheMenuAndClosesOnAnyKeyButTheAmpersand) {
  for (std::string_view key : {"A", "a"}) {
    ScreenAfter(std::string(key) + "&");
    EXPECT_EQ(host.CharAt(8, 5), 0xDA);
    EXPECT_EQ(host.CharAt(42, 14), 0xD9);
    EXPECT_EQ(host.AttrAt(8, 5), 0x4F);
    EXPECT_EQ(host.AttrAt(20, 7), 0x4F);
    EXPECT_EQ(WindowText(5, 8, 10, 35),
              "    Vek-BBS BBS Advertisements\n"
              "         Version 2.00\n"
              "\n"
              "           Press a key\n"
              "\n\n\n\n");
  }
  EXPECT_TRUE(ScreenAfter("A&x") == ScreenAfter("z"));
  EXPECT_TRUE(ScreenAfter("a\x1b") == ScreenAfter("z"));
}

TEST_F(InstallMainTest, HelpShowsItsTextInColourAndClosesLikeAbout) {
  for (std::string_view key : {"H", "h"}) {
    ScreenAfter(std::string(key) + "&");
    EXPECT_EQ(host.CharAt(12, 5), 0xDA);
    EXPECT_EQ(host.CharAt(66, 14), 0xD9);
    EXPECT_EQ(host.AttrAt(12, 5), 0x2F);
    // Nine lines, each with its line end, in an interior of eight: the window has scrolled
    // twice, and the empty first line and the title with it.
    EXPECT_EQ(WindowText(5, 12, 10, 55),
              "\n"
              " The CONFIG option is for configuring your CTL\n"
              " files (Drop-Files, Comports, etc).\n"
              " The INSTALL option is for configuring your\n"
              " Pathnames and filenames. (Logfile, Stories, etc).\n"
              "\n"
              "                     Press a key\n"
              "\n");
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 8);
  }
  EXPECT_EQ(host.AttrAt(18, 7), 0x2E);   // CONFIG yellow
  EXPECT_EQ(host.AttrAt(25, 7), 0x2F);   // the rest white
  EXPECT_EQ(host.AttrAt(14, 8), 0x2F);   // the line after the coded one stays white
  EXPECT_EQ(host.AttrAt(13, 13), 0x2F);  // the row the last line end opened, in white on green
  EXPECT_EQ(host.AttrAt(66, 13), 0x2F);  // and the frame beside it untouched
  EXPECT_EQ(host.CharAt(66, 13), 0xB3);
  EXPECT_TRUE(ScreenAfter("H&\r") == ScreenAfter("z"));
}

// Ctrl-C is a key like any other at the menu, in About and help and at a yes/no question:
// the menu is drawn again, the windows close, the answer is no, and Q still quits.
TEST_F(InstallMainTest, CtrlCIsAnOrdinaryKey) {
  const std::vector<VideoCell> menu = ScreenAfter("z");
  struct Case {
    const char* what;
    std::string keys;
  };
  const Case cases[] = {
      {"menu", "\x03"},
      {"About", "A\x03"},
      {"help", "h\x03"},
      {"yes/no", "C2\r\r\r\r\r\r\x03\x03\r\r\x03\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.Stalled = false;
    EXPECT_TRUE(ScreenAfter(c.keys) == menu);
    EXPECT_TRUE(host.Stalled);  // still waiting for a key
    StartRun();
    host.ForgetKeys();
    host.TypeKeys(c.keys + "q");
    EXPECT_EQ(RunInstall(), 0);
  }
  EXPECT_EQ(dir.ReadFile("vek2.ctl"), "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE \r\n");
}

TEST_F(InstallMainTest, WithoutASettingsFileTheMenuSaysSoUntilTheFirstInstall) {
  std::filesystem::remove(dir.Path("VEKBBS.DAT"));
  ScreenAfter("");
  EXPECT_EQ(WindowText(5, 20, 15, 44),
            std::string(kMenu, sizeof kMenu - 2) + " No VEKBBS.DAT here yet: I will create it\n");
  EXPECT_EQ(host.AttrAt(22, 18), 0x1E);
  EXPECT_EQ(Files(), std::vector<std::string>{});

  ScreenAfter("I" + Lines({"C:\\VEK\\", "", "", "", "", ""}));
  EXPECT_EQ(WindowText(5, 20, 15, 44), kMenu);
  EXPECT_EQ(Files(), std::vector<std::string>{"vekBBS.dat"});
  EXPECT_EQ(dir.ReadFile("vekBBS.dat"), "C:\\VEK\\\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(InstallMainTest, AnUnreadableSettingsFileEndsTheProgramBeforeTheMenu) {
  std::filesystem::remove(dir.Path("VEKBBS.DAT"));
  std::filesystem::create_directory(dir.Path("VEKBBS.DAT"));
  host.TypeKeys("Q");
  EXPECT_EQ(RunInstall(), 1);
  EXPECT_EQ(host.ScreenText(), "Cannot read VEKBBS.DAT: access denied");
  EXPECT_TRUE(host.KeysPending());  // no menu ever read a key
}

}  // namespace
}  // namespace vek
