// A node directory for whole-program tests: the settings file and the advertisement files
// (empty) in a scratch directory that is the current directory while the test runs.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {

// The DOOR.SYS a BBS writes for the caller Joe Caller: the port, the speed, the minutes left
// and the graphics mode; the other lines empty.
inline std::string DoorSys(std::string_view port, std::string_view speed, std::string_view graphics,
                           std::string_view minutes = "60") {
  std::string lines[21];
  lines[1] = std::string(port);
  lines[5] = std::string(speed);
  lines[10] = "Joe Caller";
  lines[15] = "100";
  lines[19] = std::string(minutes);
  lines[20] = std::string(graphics);
  std::string text;
  for (int i = 1; i <= 20; ++i) text += lines[i] + "\r\n";
  return text;
}

class DoorNodeTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    node.Enter();
    WriteSettings(".\\");
    node.WriteFile("VEK.CTL", "BBSTYPE LOCAL\r\nSYSOPFIRST Sam\r\nSYSOPLAST Sysop\r\n");
    for (std::string_view file : {"VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC"})
      node.WriteFile(file, "");
  }

  void WriteSettings(std::string_view program_path) {
    node.WriteFile("VEKBBS.DAT", std::string(program_path) +
                                     "\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\n"
                                     "LASTAD.ANS\r\nLASTAD.ASC\r\n");
  }

  int RunDoor() { return Run(ProgramBody); }

  // The keys of a local caller: Enter at the log-on (the sysop's name), then these.
  void TypeAfterLogOn(std::string_view keys) { host.TypeKeys("\r" + std::string(keys)); }

  ScratchDir node;
};

}  // namespace vek
