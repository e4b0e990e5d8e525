// A node directory for whole-program tests: the settings file and the advertisement files
// (empty) in a scratch directory that is the current directory while the test runs.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {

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
