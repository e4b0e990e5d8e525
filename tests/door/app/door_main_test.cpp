#include "door/app/door_main.h"

#include <filesystem>
#include <ostream>
#include <string>

#include "machine/call_record.h"
#include "machine/keyboard.h"
#include "tests/support/door_node.h"

namespace vek {
namespace {

class DoorMainTest : public DoorNodeTest {
 protected:
  // Where the menu's rows stand on the local screen after it has been drawn.
  static constexpr int kTitleRow = 2;
  static constexpr int kQuestionRow = 9;
  static constexpr int kFirstChoiceRow = 11;
};

TEST_F(DoorMainTest, ShowsTheTitleBoxAndMenuInColour) {
  TypeAfterLogOn("Q");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(host.ScreenText(),
            "\n"
            "                 **************************************************\n"
            "                 *           Vek-BBS BBS Advertisement Door       *\n"
            "                 *                  Version 2.00                  *\n"
            "                 *                                                *\n"
            "                 **************************************************\n"
            "\n\n"
            "                    What would you like to do?\n"
            "\n"
            "                     [A]    -    Add an Advertisement\n"
            "                     [R]    -    Read Advertisements\n"
            "                     [L]    -    Read Last Advertisement\n"
            "                     [I]    -    Instructions\n"
            "                     [Q]    -    Quit\n"
            "\n\n"
            "Normal Termination\n"
            "\n\n\n\n\n\n"
            "SAM SYSOP               Vek-BBS - Version 2.00 - Node 1                  119:60");
  EXPECT_EQ(host.AttrAt(18, kTitleRow), 0x0C);      // border light red
  EXPECT_EQ(host.AttrAt(30, kTitleRow + 1), 0x0B);  // program name light cyan
  EXPECT_EQ(host.AttrAt(67, kTitleRow + 1), 0x0C);
  EXPECT_EQ(host.AttrAt(37, kTitleRow + 2), 0x03);  // version cyan
  EXPECT_EQ(host.AttrAt(21, kQuestionRow), 0x0B);
  EXPECT_EQ(host.AttrAt(22, kFirstChoiceRow), 0x0B);  // bracket
  EXPECT_EQ(host.AttrAt(23, kFirstChoiceRow), 0x0E);  // letter yellow
  EXPECT_EQ(host.AttrAt(24, kFirstChoiceRow), 0x0B);
  EXPECT_EQ(host.AttrAt(30, kFirstChoiceRow), 0x0B);
}

TEST_F(DoorMainTest, OtherKeysRedrawTheMenuAndLowerCaseQuits) {
  TypeAfterLogOn("xZ5\x1b q");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_FALSE(host.KeysPending());
  EXPECT_EQ(host.ScreenRowTrimmed(15), "                     [Q]    -    Quit");
  EXPECT_EQ(host.ScreenRowTrimmed(16), "");  // redrawn from a cleared screen, not scrolled
}

TEST_F(DoorMainTest, StartUpLeavesTheStatusRowOutsideTheWindow) {
  TypeAfterLogOn("q");
  RunDoor();
  EXPECT_EQ(Crt.WindMaxY, 23);
  EXPECT_TRUE(Door.LocalMode);
  EXPECT_EQ(Door.DisplayMode, kDisplayAnsi);
  EXPECT_EQ(DoorApp.CallerFullName, "SAM SYSOP");
  EXPECT_EQ(DoorApp.MenuChoice, 'q');
}

// The door tells the machine's call record how the call ended, for the system log: its own
// ends in their words, the run time's with the number, the file or the signal.
class CallEndTest;

struct CallEndCase {
  const char* what;
  void (*prepare)(CallEndTest&);
  std::string ending;
  friend void PrintTo(const CallEndCase& c, std::ostream* out) { *out << c.what; }
};

class CallEndTest : public DoorNodeTest, public ::testing::WithParamInterface<CallEndCase> {
 public:
  using DoorNodeTest::host;
  using DoorNodeTest::node;
  using DoorNodeTest::TypeAfterLogOn;
};

TEST_P(CallEndTest, TheCallRecordTellsHowTheCallEnded) {
  const CallEndCase& c = GetParam();
  c.prepare(*this);
  RunDoor();
  EXPECT_TRUE(Call.Open);
  EXPECT_EQ(Call.Ending, c.ending);
  EXPECT_EQ(Call.BbsType, c.ending.starts_with("set-up") ? "" : "LOCAL");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CallEndTest,
    ::testing::Values(
        CallEndCase{"Quit", [](CallEndTest& t) { t.TypeAfterLogOn("Q"); }, "quit"},
        CallEndCase{"SysopsF10",
                    [](CallEndTest& test) {
                      test.TypeAfterLogOn("");
                      test.host.TypeKeyCode(KeyCode(68, 0));
                    },
                    "ejected by the sysop"},
        CallEndCase{"TimeUp",
                    [](CallEndTest& test) {
                      test.node.WriteFile("VEK.CTL", "BBSTYPE LOCAL\r\nMAXTIME 1\r\n");
                      test.TypeAfterLogOn("");
                    },
                    "time up"},
        CallEndCase{"AFileThatWouldNotOpen",
                    [](CallEndTest& test) {
                      std::filesystem::remove(test.node.Path("ALLADS.ANS"));
                      test.TypeAfterLogOn("A");
                    },
                    "run-time error 2 (File: ALLADS.ANS)"},
        CallEndCase{"AStop", [](CallEndTest& t) { t.host.StopAfter(1); }, "Ctrl-Break"},
        CallEndCase{"ASetUpError",
                    [](CallEndTest& t) { std::filesystem::remove(t.node.Path("VEK.CTL")); },
                    "set-up error: Configuration file, VEK.CTL, is missing!"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace vek
