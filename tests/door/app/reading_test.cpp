#include "door/app/reading.h"

#include <string>

#include "door/app/settings.h"
#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

class ReadingTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
    dir.Enter();
    dir.WriteFile("VEKBBS.DAT", "HELP\\\r\nLOG\r\nALL.ANS\r\nALL.ASC\r\nLAST.ANS\r\nLAST.ASC\r\n");
    dir.WriteFile("ALL.ANS", "all in ansi\r\n");
    dir.WriteFile("ALL.ASC", "all in ascii\r\n");
    std::filesystem::create_directory(dir.Path("help"));
    dir.WriteFile("help/vekbbs.hlp", "how to\r\n");
  }

  void Read(void (*action)(), uint8_t display_mode) {
    Door.DisplayMode = static_cast<DisplayMode>(display_mode);
    Run([&] {
      ReadProgramSettings();
      action();
    });
  }

  ScratchDir dir;
};

TEST_F(ReadingTest, OnlyAnsiCallersGetTheAnsiFile) {
  struct Case {
    uint8_t mode;
    std::string shown;
  } cases[] = {{3, "all in ansi"}, {1, "all in ascii"}, {5, "all in ascii"}, {0, "all in ascii"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    StartRun();
    StartLocalConsole();
    host.TypeKeys("x");
    Read(ReadAdvertisements, c.mode);
    EXPECT_EQ(host.ScreenRowTrimmed(1), c.shown);
    EXPECT_EQ(host.ScreenRowTrimmed(3), "        Press any Key to Continue");
  }
}

TEST_F(ReadingTest, ClosingLinesDifferInWordsColourAndIndent) {
  host.TypeKeys("&x");
  Read(ReadAdvertisements, 3);
  EXPECT_FALSE(host.KeysPending());  // "&" did not end the wait
  EXPECT_EQ(host.ScreenRowTrimmed(3), "        Press any Key to Continue");
  EXPECT_EQ(host.AttrAt(9, 3) & 0x0F, 15);

  StartRun();
  StartLocalConsole();
  host.TypeKeys("x");
  Read(ReadLastAdvertisement, 3);  // nothing stored yet
  EXPECT_EQ(host.ScreenRowTrimmed(2), "File LAST.ANS missing - please inform sysop");
  EXPECT_EQ(host.ScreenRowTrimmed(4), "        Press Any Key to Continue");
  EXPECT_EQ(host.AttrAt(9, 4) & 0x0F, 14);

  StartRun();
  StartLocalConsole();
  host.TypeKeys("x");
  Read(ShowInstructions, 1);
  EXPECT_EQ(host.ScreenRowTrimmed(2), "how to");
  EXPECT_EQ(host.ScreenRowTrimmed(4), "                 Press Any Key to Continue");
  EXPECT_EQ(host.AttrAt(18, 4) & 0x0F, 15);
  EXPECT_EQ(host.AttrAt(1, 2) & 0x0F, 14);  // the file in yellow
  EXPECT_EQ(WhereY(), 6);                   // a blank line before the wait
}

TEST_F(ReadingTest, ProgramPathWithoutBackslashMissesTheInstructions) {
  dir.WriteFile("VEKBBS.DAT", "HELP\r\n");
  host.TypeKeys("x");
  Read(ShowInstructions, 3);
  EXPECT_EQ(host.ScreenRowTrimmed(2), "File HELPVEKBBS.HLP missing - please inform sysop");
}

}  // namespace
}  // namespace vek
