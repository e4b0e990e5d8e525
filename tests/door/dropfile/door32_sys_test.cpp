#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

using Offers = std::vector<std::pair<int, int32_t>>;

std::string Door32Sys(const std::string& comm_type, const std::string& handle,
                      const std::string& real_name, const std::string& alias,
                      const std::string& emulation) {
  return NumberedLines(11, {{1, comm_type},
                            {2, handle},
                            {3, "38400"},
                            {4, "Mystic 1.12 A48"},
                            {5, "7"},
                            {6, real_name},
                            {7, alias},
                            {8, "100"},
                            {9, "45"},
                            {10, emulation},
                            {11, "3"}});
}

struct Door32Case {
  const char* name;
  std::string contents;
  Caller caller;
  int node;
  Offers offered;  // the handles offered to the host for a port
  friend void PrintTo(const Door32Case& c, std::ostream* out) { *out << c.name; }
};

class Door32SysTest : public DropFileTest, public ::testing::WithParamInterface<Door32Case> {};

TEST_P(Door32SysTest, ReadsTheCallerAndOffersTheHandle) {
  const Door32Case& c = GetParam();
  EXPECT_EQ(ReadAs(kBbsDoor32, "DOOR32.SYS", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(Door.NodeNumber, c.node);
  EXPECT_EQ(host.OfferedHandles, c.offered);
  EXPECT_EQ(host.ScreenText(), "Opening \"DOOR32.SYS\".");
}

INSTANTIATE_TEST_SUITE_P(
    Files, Door32SysTest,
    ::testing::Values(Door32Case{.name = "TelnetOnItsSocket",
                                 .contents = Door32Sys("2", "5", "John Smith", "jsmith", "1"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 5}}},
                      Door32Case{.name = "TelnetOnStdin",
                                 .contents = Door32Sys("2", "0", "Ann Lee", "ann", "1"),
                                 .caller = Caller{.First = "ANN",
                                                  .Last = "LEE",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 0}}},
                      Door32Case{.name = "SerialUsesComOneToo",
                                 .contents = Door32Sys("1", "4", "Ann Lee", "ann", "0"),
                                 .caller = Caller{.First = "ANN",
                                                  .Last = "LEE",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 1,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 4}}},
                      Door32Case{.name = "LocalOffersNoHandle",
                                 .contents = Door32Sys("0", "5", "Sam Sysop", "sam", "1"),
                                 .caller = Caller{.First = "SAM",
                                                  .Last = "SYSOP",
                                                  .BaudRate = 38400,
                                                  .LocalMode = true,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {}},
                      Door32Case{.name = "WordForCommTypeIsLocal",
                                 .contents = Door32Sys("telnet", "5", "A B", "c", "1"),
                                 .caller = Caller{.First = "A",
                                                  .Last = "B",
                                                  .BaudRate = 38400,
                                                  .LocalMode = true,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {}},
                      Door32Case{.name = "AliasWhenNoRealName",
                                 .contents = Door32Sys("2", "0", "", "Cool Dude", "1"),
                                 .caller = Caller{.First = "COOL",
                                                  .Last = "DUDE",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 0}}},
                      Door32Case{.name = "AliasWhenRealNameIsBlanks",
                                 .contents = Door32Sys("2", "0", "   ", "loner", "1"),
                                 .caller = Caller{.First = "LONER",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 0}}},
                      Door32Case{.name = "ThreeWordName",
                                 .contents = Door32Sys("2", "0", "Mary Ann Lee", "m", "1"),
                                 .caller = Caller{.First = "MARY",
                                                  .Last = "ANNLEE",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 3,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 0}}},
                      Door32Case{.name = "RipTerminal",
                                 .contents = Door32Sys("2", "0", "A B", "c", "3"),
                                 .caller = Caller{.First = "A",
                                                  .Last = "B",
                                                  .ComPort = 1,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 5,
                                                  .SecurityLevel = 100,
                                                  .TimeAllowed = 45},
                                 .node = 3,
                                 .offered = {{1, 0}}},
                      // A file cut short after the handle: the rest reads as empty lines.
                      Door32Case{.name = "OnlyTheFirstTwoLines",
                                 .contents = "2\r\n6\r\n",
                                 .caller = Caller{.ComPort = 1, .DisplayMode = 1},
                                 .node = 1,
                                 .offered = {{1, 6}}},
                      Door32Case{.name = "EmptyFileIsLocal",
                                 .contents = "",
                                 .caller = Caller{.LocalMode = true, .DisplayMode = 1},
                                 .node = 1,
                                 .offered = {}},
                      // WWIV gives the time left in seconds: far above the cap, so the cap holds.
                      Door32Case{
                          .name = "SecondsForMinutesAreCapped",
                          .contents = "0\n0\n38400\nWWIV 5.7\n1\nJoe Caller\njoe\n30\n3540\n1\n2\n",
                          .caller = Caller{.First = "JOE",
                                           .Last = "CALLER",
                                           .BaudRate = 38400,
                                           .LocalMode = true,
                                           .DisplayMode = 3,
                                           .SecurityLevel = 30,
                                           .TimeAllowed = 999},
                          .node = 2,
                          .offered = {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, Door32EmulationsMapToDisplayModes) {
  const std::pair<const char*, int> cases[] = {
      {"0", kDisplayPlain}, {"1", kDisplayAnsi},  {"2", kDisplayAnsi},   {"3", kDisplayRip},
      {"4", kDisplayAnsi},  {"5", kDisplayPlain}, {"-1", kDisplayPlain}, {"", kDisplayPlain},
  };
  for (const auto& [emulation, mode] : cases) {
    StartRun();
    StoreConfigDefaults();
    EXPECT_EQ(ReadAs(kBbsDoor32, "DOOR32.SYS", Door32Sys("2", "0", "A B", "c", emulation)), 0);
    EXPECT_EQ(Door.DisplayMode, mode) << "emulation " << emulation;
  }
}

// A wire on the command line wins over lines 1 and 2: WWIV on Linux writes comm type 0 for
// every caller, and a handle from another package may be any descriptor. No handle is offered.
TEST_F(DropFileTest, Door32WireGivenWinsOverCommTypeAndHandle) {
  struct Case {
    const char* what;
    int given;
    std::string comm_type;
  };
  const Case cases[] = {{"WWIV's comm type 0", 1, "0"},
                        {"telnet with a handle", 1, "2"},
                        {"the wire given on COM2", 2, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    StoreConfigDefaults();
    host.OfferedHandles.clear();
    for (int port = 1; port <= 4; ++port) host.SetWireGiven(port, port == c.given);
    EXPECT_EQ(ReadAs(kBbsDoor32, "DOOR32.SYS", Door32Sys(c.comm_type, "5", "A B", "c", "1")), 0);
    EXPECT_FALSE(Door.LocalMode);
    EXPECT_EQ(Door.ComPort, c.given);
    EXPECT_EQ(host.OfferedHandles, Offers{});
  }
}

// ENiGMA and WWIV write the name in lower case.
TEST_F(DropFileTest, Door32IsFoundInAnyCase) {
  EXPECT_EQ(ReadAs(kBbsDoor32, "door32.sys", Door32Sys("2", "0", "A B", "c", "1")), 0);
  EXPECT_EQ(Door.UserFirstName.str(), "A");
}

}  // namespace
}  // namespace vek
