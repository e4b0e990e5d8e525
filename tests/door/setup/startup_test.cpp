/*
 * Runs the door's start-up from end to end on files written to a scratch directory, then checks
 * what it leaves in the globals Door, Input and StatusLine. A test writes its configuration and
 * drop files first, then calls Start, which runs CrtInit and DoorStartup in that order through
 * Run. The exit code alone does not tell success from failure: a missing configuration also ends
 * with 0, so the screen text and the Door fields decide.
 */
#include "door/setup/startup.h"

#include <string>
#include <vector>

#include "door/console/input.h"
#include "door/console/status_line.h"
#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

// A DOOR.SYS for a caller on the local console (port 0), so no port is opened.
std::string LocalDoorSys(const std::string& name, const std::string& minutes) {
  std::string text = "COM0:\r\n\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n" + name + "\r\n";
  for (int line = 11; line <= 18; ++line) text += (line == 15 ? "10" : "") + std::string("\r\n");
  return text + minutes + "\r\nGR\r\n";
}

class StartupTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    node.Enter();
  }

  int Start(std::vector<std::string> arguments) {
    return Run(
        [] {
          CrtInit();
          DoorStartup("VEK.CTL");
        },
        std::move(arguments));
  }

  ScratchDir node;
};

TEST_F(StartupTest, ReadsTheNodesConfigurationThenItsDropFile) {
  node.WriteFile("VEK.CTL", "BBSTYPE LOCAL\r\n");
  // /M1 selects this file over VEK.CTL, despite its lower-case name. Its MAXTIME 60 caps the drop
  // file's 500 minutes, hence TimeAllowed 60.
  node.WriteFile("vek1.ctl", "BBSTYPE DOORSYS\r\nMAXTIME 60\r\n");
  node.WriteFile("door.sys", LocalDoorSys("ann lee", "500"));
  EXPECT_EQ(Start({"/M1", "/N0"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(Door.BbsType, kBbsDoorSys);
  EXPECT_EQ(Door.UserFirstName, "ANN");
  EXPECT_EQ(Door.UserLastName, "LEE");
  EXPECT_EQ(Door.TimeAllowed, 60);
  EXPECT_EQ(Door.NodeNumber, 1);
  EXPECT_TRUE(Door.LocalMode);
  EXPECT_EQ(Door.DisplayMode, kDisplayAnsi);
  EXPECT_EQ(Door.SecurityLevel, 10);
}

TEST_F(StartupTest, SlashLLogsOnLocallyWhateverTheBbsType) {
  // There is no DOOR.SYS here, so SAM SYSOP can only come from these two lines, upper-cased.
  node.WriteFile("VEK.CTL", "BBSTYPE DOORSYS\r\nSYSOPFIRST Sam\r\nSYSOPLAST Sysop\r\n");
  host.TypeKeys("\r");
  EXPECT_EQ(Start({"/L", "/R"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(Door.BbsType, kBbsLocal);
  EXPECT_EQ(Door.UserFirstName, "SAM");
  EXPECT_EQ(Door.UserLastName, "SYSOP");
  EXPECT_EQ(Door.DisplayMode, kDisplayRip);  // /R on a local run
  EXPECT_EQ(Door.TimeAllowed, 120);
}

// What an earlier run left in the input layer and on the status row is gone in the next.
TEST_F(StartupTest, TheKeysAndTheStatusRowStartAsTheStartUpLeavesThem) {
  // Each value is the opposite of what the test expects at its end, so a field that was not reset
  // shows up.
  Input = InputState{"P2;P3", false, 321, true};
  StatusLine = StatusLineState{false, true};
  StartRun();
  node.WriteFile("VEK.CTL", "BBSTYPE DOORSYS\r\n");
  node.WriteFile("DOOR.SYS", LocalDoorSys("ann lee", "500"));
  EXPECT_EQ(Start({}), 0);
  EXPECT_EQ(Input.CommandStack, "");
  EXPECT_TRUE(Input.CommandStackingEnabled);
  EXPECT_EQ(Input.WaitPassCount, 0);
  EXPECT_FALSE(Input.LastKeyRemote);
  EXPECT_TRUE(StatusLine.StatusRedrawPending);
  EXPECT_FALSE(StatusLine.HelpLineShown);
}

TEST_F(StartupTest, AMissingConfigurationEndsBeforeAnyDropFile) {
  // The drop file is valid, so an empty UserFirstName proves that it was not read.
  node.WriteFile("DOOR.SYS", LocalDoorSys("ann lee", "500"));
  EXPECT_EQ(Start({"/M7"}), 0);
  EXPECT_NE(host.ScreenText().find("ERROR: Configuration file, VEK7.CTL, is missing!"),
            std::string::npos);
  EXPECT_EQ(Door.UserFirstName, "");
}

}  // namespace
}  // namespace vek
