#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

constexpr const char* kBox[] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3          Local Logon          \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};

class LocalLogonTest : public DropFileTest {
 protected:
  void SetUp() override {
    DropFileTest::SetUp();
    Door.SysopFirstName = "Demo";
    Door.SysopLastName = "Sysop";
    // What a local log-on leaves alone.
    Door.ComPort = 2;
  }
};

TEST_F(LocalLogonTest, ShowsTheBoxAndThePromptOnTheLocalScreen) {
  host.TypeKeys("\r");
  EXPECT_EQ(ReadAs(kBbsLocal), 0);
  EXPECT_FALSE(host.Stalled);
  for (const char* line : kBox) EXPECT_EQ(std::string(line).size(), 33u);
  EXPECT_EQ(host.ScreenText(), std::string("\n") + kBox[0] + "\n" + kBox[1] + "\n" + kBox[2] +
                                   "\n\nPlease enter your name below (or leave blank for Demo "
                                   "Sysop):\n>");
}

TEST_F(LocalLogonTest, TheAnswersEchoOnTheLocalScreenEvenWithItOff) {
  Door.LocalScreenOff = true;  // /V
  host.TypeKeys("john\rsmith\r");
  EXPECT_EQ(ReadAs(kBbsLocal), 0);
  EXPECT_NE(host.ScreenText().find("Sysop):\n>john\nPlease enter your last name:\n>smith"),
            std::string::npos)
      << host.ScreenText();
  EXPECT_TRUE(Door.LocalScreenOff);
}

struct LogonCase {
  const char* name;
  std::string keys;
  std::string first, last;
  bool asks_last_name;
  friend void PrintTo(const LogonCase& c, std::ostream* out) { *out << c.name; }
};

class LogonAnswerTest : public LocalLogonTest, public ::testing::WithParamInterface<LogonCase> {};

TEST_P(LogonAnswerTest, TakesTheNameFromTheAnswers) {
  const LogonCase& c = GetParam();
  host.TypeKeys(c.keys);
  EXPECT_EQ(ReadAs(kBbsLocal), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_FALSE(host.KeysPending());
  EXPECT_EQ(CurrentCaller(), (Caller{.First = c.first,
                                     .Last = c.last,
                                     .ComPort = 2,
                                     .LocalMode = true,
                                     .DisplayMode = kDisplayAnsi,
                                     .SecurityLevel = 255,
                                     .TimeAllowed = 120}));
  const bool asked = host.ScreenText().find("Please enter your last name:\n>") != std::string::npos;
  EXPECT_EQ(asked, c.asks_last_name);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LogonAnswerTest,
    ::testing::Values(
        LogonCase{"EmptyIsTheSysop", "\r", "DEMO", "SYSOP", false},
        LogonCase{"TwoWords", "John Smith\r", "JOHN", "SMITH", false},
        LogonCase{"OneWordAsksForTheLastName", "john\rsmith\r", "JOHN", "SMITH", true},
        LogonCase{"SecondAnswerMayBeEmpty", "Cher\r\r", "CHER", "", true},
        LogonCase{"SecondAnswerTakenAsItStands", "Jo\r van  Dyke \r", "JO", " VAN  DYKE ", true},
        LogonCase{"ThreeWordsJoinTheLastTwo", "Mary Ann Lee\r", "MARY", "ANNLEE", false},
        LogonCase{"BackspaceEdits", "Jox\bhn Doe\r", "JOHN", "DOE", false},
        LogonCase{"LongNamesAreCut", std::string(40, 'a') + " " + std::string(40, 'b') + "\r",
                  std::string(30, 'A'), std::string(30, 'B'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalLogonTest, TheFirstArgumentMayGiveTheNodeNumber) {
  struct Case {
    std::vector<std::string> arguments;
    int node;
  };
  const Case cases[] = {
      {{"3", "/L"}, 3}, {{"/L", "3"}, 1},                // only the first argument counts
      {{"/N4"}, 4},                                      // not a number: the node stays
      {{"0"}, 1},       {{"-2"}, 1},      {{"258"}, 2},  // its low 8 bits
      {{"256"}, 1},  // 0 after the cut, which the dispatcher makes 1
  };
  for (const Case& c : cases) {
    StartRun();
    CrtInit();
    StoreConfigDefaults();
    Door.NodeNumber = c.arguments[0] == "/N4" ? 4 : 1;
    host.TypeKeys("\r");
    EXPECT_EQ(ReadAs(kBbsLocal, c.arguments), 0);
    EXPECT_EQ(Door.NodeNumber, c.node) << c.arguments[0];
  }
}

}  // namespace
}  // namespace vek
