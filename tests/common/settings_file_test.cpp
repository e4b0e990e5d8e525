#include "common/settings_file.h"

#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

class SettingsFileTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    dir.Enter();
  }
  ScratchDir dir;
};

TEST_F(SettingsFileTest, WritesTheSixValuesAsCrLfLinesInFileOrder) {
  ProgramSettingsRecord settings;
  settings.ProgramPath = "C:\\VEK\\";
  settings.LogFilePath = "";
  settings.AllAdsAnsiPath = "3";
  settings.AllAdsAsciiPath = " 4 ";
  settings.LastAdAnsiPath = "5";
  settings.LastAdAsciiPath = "6";
  EXPECT_EQ(Run([&] {
              TextFile file;
              file.Assign("OUT.DAT");
              file.Rewrite();
              WriteSettingsFile(file, settings);
              file.Close();
            }),
            0);
  EXPECT_EQ(dir.ReadFile("OUT.DAT"), "C:\\VEK\\\r\n\r\n3\r\n 4 \r\n5\r\n6\r\n");
}

TEST_F(SettingsFileTest, ReadsSixLinesAndEmptyOnesPastTheEnd) {
  dir.WriteFile("IN.DAT", "one\r\ntwo\nthree\r\n");
  ProgramSettingsRecord settings;
  settings.LastAdAsciiPath = "old";
  EXPECT_EQ(Run([&] {
              TextFile file;
              file.Assign("IN.DAT");
              file.Reset();
              ReadSettingsFile(file, settings);
              file.Close();
            }),
            0);
  EXPECT_EQ(settings.ProgramPath, "one");
  EXPECT_EQ(settings.LogFilePath, "two");
  EXPECT_EQ(settings.AllAdsAnsiPath, "three");
  EXPECT_EQ(settings.AllAdsAsciiPath, "");
  EXPECT_EQ(settings.LastAdAsciiPath, "");
}

}  // namespace
}  // namespace vek
