// Whole calls with the sysop at the local keyboard and the caller on COM1, for each driver.
#include <filesystem>
#include <string>

#include "host/test/caller_terminal.h"
#include "tests/support/comm_line.h"
#include "tests/support/door_node.h"

namespace vek {
namespace {

constexpr std::string_view kMenuPrompt = "What would you like to do?";
constexpr std::string_view kEjectNotice =
    "The SYSOP has terminated the game and is returning you to the BBS!";

class SysopCallTest : public DoorNodeTest, public ::testing::WithParamInterface<DriverKind> {
 protected:
  void SetUp() override {
    DoorNodeTest::SetUp();
    host.SetWire(1, &caller);
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  int Call(std::string_view minutes, std::string_view config = {}) {
    const std::string driver = GetParam() == DriverKind::Fossil ? "FOSSIL\r\n" : "";
    node.WriteFile("VEK1.CTL", "BBSTYPE DOORSYS\r\n" + driver + std::string(config));
    node.WriteFile("DOOR.SYS", DoorSys("COM1:", "19200", "GR", minutes));
    return Run(ProgramBody, {"/M1"});
  }
  // What the door sent after the last menu, and the exit text, which only some drivers
  // still carry to the caller.
  std::string SentAfterMenu() const {
    constexpr std::string_view kMenuEnd = "Quit\r\n \r\n \r\n";
    constexpr std::string_view kExitText = "Normal Termination\r\n";
    std::string sent = caller.Received();
    const size_t menu = sent.rfind(kMenuEnd);
    if (menu == std::string::npos) return "no menu";
    sent.erase(0, menu + kMenuEnd.size());
    if (sent.ends_with(kExitText)) sent.resize(sent.size() - kExitText.size());
    return sent;
  }

  CallerTerminal caller;
};

TEST_P(SysopCallTest, TheCallEndsOnTimeWithOneEmptyLine) {
  EXPECT_EQ(Call("1"), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_GE(host.ElapsedMilliseconds(), 60'000u);
  EXPECT_LT(host.ElapsedMilliseconds(), 61'000u);
  EXPECT_EQ(SentAfterMenu(), "\r\n");
  EXPECT_FALSE(std::filesystem::exists(node.Path("ERROR.LOG")));
  EXPECT_NE(host.ScreenText().find("Normal Termination"), std::string::npos);
  // The status row is the sysop's alone.
  EXPECT_NE(host.ScreenRowTrimmed(25).find("JOE CALLER"), std::string::npos);
  EXPECT_EQ(caller.Received().find("Node 1"), std::string::npos);
}

TEST_P(SysopCallTest, StatusOffNeverEndsTheCallOnTime) {
  host.PauseIdles(30'000);  // five minutes at the menu, then the sysop quits for the caller
  host.TypeKeys("Q");
  EXPECT_EQ(Call("1", "STATUS OFF\r\n"), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_GT(host.ElapsedMilliseconds(), 300'000u);
  EXPECT_EQ(host.ScreenRowTrimmed(25), "");
}

TEST_P(SysopCallTest, F10ShowsTheNoticeOnBothScreens) {
  caller.TypeWhenShown(kMenuPrompt, "");
  host.PauseIdles(20);
  host.PressFunctionKey(10);
  EXPECT_EQ(Call("30"), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(SentAfterMenu(), "\r\n\r\n\x1b[37m" + std::string(kEjectNotice));  // from yellow
  int shown_on = 0;
  for (int row = 1; row <= CallerTerminal::kRows; ++row)
    if (caller.Row(row).starts_with(kEjectNotice)) shown_on = row;
  ASSERT_NE(shown_on, 0);
  EXPECT_EQ(caller.Cell(1, shown_on).Foreground, 15);
  EXPECT_NE(host.ScreenText().find(kEjectNotice), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(node.Path("ERROR.LOG")));
}

TEST_P(SysopCallTest, ChatWithTheCallerAtTheMenu) {
  caller.TypeWhenShown(kMenuPrompt, "");
  host.PauseIdles(20);
  host.PressFunctionKey(2);
  host.TypeKeys("hello");
  caller.TypeWhenShown("\xAFhello", "hi\x1b");
  caller.TypeWhenShown(kMenuPrompt, "Q");
  EXPECT_EQ(Call("30"), 0);
  EXPECT_FALSE(host.Stalled);
  // Both typists in their colours, the ESC echoed, the chat's rows cleared, and the menu,
  // given code 3, drawn again.
  const std::string& sent = caller.Received();
  const size_t chat = sent.find("\xAF\x1b[1;36mhello\x1b[33mhi\x1b\x1b[0m\x1b[19;1f\x1b[K");
  ASSERT_NE(chat, std::string::npos);
  EXPECT_NE(sent.find("\x1b[2J", chat), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SysopCallTest,
                         ::testing::Values(DriverKind::Internal, DriverKind::Fossil),
                         [](const auto& info) { return std::string(DriverName(info.param)); });

}  // namespace
}  // namespace vek
