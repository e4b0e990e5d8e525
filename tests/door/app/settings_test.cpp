#include "door/app/settings.h"

#include <string>

#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

class SettingsTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
    dir.Enter();
  }
  ScratchDir dir;
};

TEST_F(SettingsTest, MissingFileEndsTheProgramWithItsMessage) {
  EXPECT_EQ(Run(ReadProgramSettings), 0);
  EXPECT_EQ(host.ScreenText(), "VEKBBS.DAT not Found");
}

TEST_F(SettingsTest, SixLinesAreReadAsWrittenAndTheRestIgnored) {
  dir.WriteFile("vekBBS.dat", std::string("C:\\DOORS\\VEK\\\r\n log.txt \r\n") +
                                  std::string(300, 'a') +
                                  "\r\nascii\nlast ansi\r\nlast ascii\r\nextra\r\n");
  EXPECT_EQ(Run(ReadProgramSettings), 0);
  EXPECT_EQ(ProgramSettings.ProgramPath, "C:\\DOORS\\VEK\\");
  EXPECT_EQ(ProgramSettings.LogFilePath, " log.txt ");
  EXPECT_EQ(ProgramSettings.AllAdsAnsiPath, std::string(255, 'a'));
  EXPECT_EQ(ProgramSettings.AllAdsAsciiPath, "ascii");
  EXPECT_EQ(ProgramSettings.LastAdAnsiPath, "last ansi");
  EXPECT_EQ(ProgramSettings.LastAdAsciiPath, "last ascii");
}

TEST_F(SettingsTest, ShortFileGivesEmptyPaths) {
  dir.WriteFile("VEKBBS.DAT", "only\r\n");
  EXPECT_EQ(Run(ReadProgramSettings), 0);
  EXPECT_EQ(ProgramSettings.ProgramPath, "only");
  EXPECT_EQ(ProgramSettings.LastAdAsciiPath, "");
}

TEST_F(SettingsTest, UnreadableFileIsARunTimeError) {
  std::filesystem::create_directory(dir.Path("VEKBBS.DAT"));
  EXPECT_EQ(Run(ReadProgramSettings), 5);
  EXPECT_TRUE(Program().ErrorAddrSet);
}

}  // namespace
}  // namespace vek
