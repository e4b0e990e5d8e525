#include "runtime/program.h"

#include <string>
#include <vector>

#include "machine/interrupts.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

std::vector<std::string> trace;
ExitProcedure second_proc = nullptr;

void FirstExitProc() {
  trace.push_back("first:" + std::to_string(Program().ExitCode));
  Program().ExitProc = second_proc;
}

void SecondExitProc() {
  trace.push_back("second:" + std::to_string(Program().ExitCode));
}

// Ends the program again from inside the chain, leaving the second procedure installed.
void HaltingExitProc() {
  trace.push_back("halting");
  Program().ExitProc = SecondExitProc;
  Halt(0);
}

class ProgramEndTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    trace.clear();
    second_proc = SecondExitProc;
  }
};

TEST_F(ProgramEndTest, HaltUnwindsAndRunsTheChainInOrder) {
  const int code = Run([] {
    Program().ExitProc = FirstExitProc;
    [] { Halt(7); }();
    trace.push_back("not reached");
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(trace, (std::vector<std::string>{"first:7", "second:7"}));
  EXPECT_FALSE(Program().ErrorAddrSet);
}

TEST_F(ProgramEndTest, ReturningFromTheBodyIsExitCodeZero) {
  EXPECT_EQ(Run([] { Program().ExitProc = FirstExitProc; }), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"first:0", "second:0"}));
}

TEST_F(ProgramEndTest, AnExitProcedureThatEndsAgainContinuesTheChain) {
  const int code = Run([] {
    Program().ExitProc = HaltingExitProc;
    RunError(201);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"halting", "second:0"}));
  EXPECT_FALSE(Program().ErrorAddrSet);  // the second end was a normal one
}

// Ctrl-Break reaches the program through interrupt 23h, which the run time hooks while the
// program runs: the program ends with 255, its exit procedures run, the vector is put back.
TEST_F(ProgramEndTest, CtrlBreakEndsTheProgramWithItsExitProcedures) {
  const int code = Run([] {
    Program().ExitProc = FirstExitProc;
    CtrlBreak();
    trace.push_back("not reached");
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(trace, (std::vector<std::string>{"first:255", "second:255"}));
  EXPECT_EQ(GetIntVec(0x23), nullptr);
  CtrlBreak();  // no program: nobody takes it
}

[[gnu::noinline]] void FailHere() {
  RunError(201);
}
[[gnu::noinline]] void FailThere() {
  RunError(201);
}

TEST_F(ProgramEndTest, RunErrorRecordsWhereItWasCalled) {
  EXPECT_EQ(Run(FailHere), 201);
  ASSERT_TRUE(Program().ErrorAddrSet);
  const ErrorAddress here = Program().ErrorAddr;
  StartRun();
  Run(FailThere);
  const ErrorAddress there = Program().ErrorAddr;
  EXPECT_TRUE(here.Segment != there.Segment || here.Offset != there.Offset);
}

TEST(ErrorAddress, SplitsTheDistanceFromTheLoadAddressIntoHalves) {
  static char image[0x20000];
  const ErrorAddress a = CodeAddressToErrorAddr(&image[0]);
  const ErrorAddress b = CodeAddressToErrorAddr(&image[0x10012]);
  const uint32_t da = (uint32_t{a.Segment} << 16) | a.Offset;
  const uint32_t db = (uint32_t{b.Segment} << 16) | b.Offset;
  EXPECT_EQ(db - da, 0x10012u);
}

TEST_F(ProgramEndTest, ParametersAreTheProgramsArguments) {
  Run(
      [] {
        EXPECT_EQ(ParamCount(), 2);
        EXPECT_EQ(ParamStr(1), "/L");
        EXPECT_EQ(ParamStr(2), "/M2");
        EXPECT_EQ(ParamStr(3), "");
        EXPECT_EQ(ParamStr(-1), "");
      },
      {"/L", "/M2"});
}

}  // namespace
}  // namespace vek
