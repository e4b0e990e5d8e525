#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string Tribbs(const std::string& node, const std::string& port,
                   const std::string& connect_speed, const std::string& port_speed,
                   const std::string& ansi = "Y") {
  return NumberedLines(20, {{1, "12"},
                            {2, "john smith"},
                            {3, "secret"},
                            {4, "50"},
                            {5, "Y"},
                            {6, ansi},
                            {7, "35"},
                            {11, node},
                            {12, port},
                            {13, connect_speed},
                            {14, port_speed}});
}

struct TribbsCase {
  const char* name;
  std::string contents;
  Caller caller;
  int node;
  int32_t locked_baud;
  friend void PrintTo(const TribbsCase& c, std::ostream* out) { *out << c.name; }
};

class TribbsTest : public DropFileTest, public ::testing::WithParamInterface<TribbsCase> {};

TEST_P(TribbsTest, ReadsTheCaller) {
  const TribbsCase& c = GetParam();
  Door.SecurityLevel = 99;
  Door.LocalMode = true;
  EXPECT_EQ(ReadAs(kBbsTribbs, "TRIBBS.SYS", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(Door.NodeNumber, c.node);
  EXPECT_EQ(Door.LockedBaud, c.locked_baud);
  EXPECT_EQ(host.ScreenText(), "Opening TRIBBS.SYS");
}

INSTANTIATE_TEST_SUITE_P(
    Files, TribbsTest,
    ::testing::Values(TribbsCase{.name = "Remote",
                                 .contents = Tribbs("3", "2", "14400", "38400"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .ComPort = 2,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 3,
                                                  .TimeAllowed = 35},
                                 .node = 3,
                                 .locked_baud = 38400},
                      TribbsCase{.name = "NodeZeroBecomesOne",
                                 .contents = Tribbs("0", "2", "14400", "38400", "N"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .ComPort = 2,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 1,
                                                  .TimeAllowed = 35},
                                 .node = 1,
                                 .locked_baud = 38400},
                      TribbsCase{.name = "PortZeroIsLocal",
                                 .contents = Tribbs("3", "0", "14400", "38400"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .BaudRate = 38400,
                                                  .LocalMode = true,
                                                  .DisplayMode = 3,
                                                  .TimeAllowed = 35},
                                 .node = 3,
                                 .locked_baud = 38400},
                      TribbsCase{.name = "ConnectSpeedZeroIsLocal",
                                 .contents = Tribbs("3", "2", "0", "38400"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .ComPort = 2,
                                                  .BaudRate = 38400,
                                                  .LocalMode = true,
                                                  .DisplayMode = 3,
                                                  .TimeAllowed = 35},
                                 .node = 3,
                                 .locked_baud = 38400},
                      TribbsCase{.name = "PortSpeedZeroIsLocal",
                                 .contents = Tribbs("3", "2", "14400", "0"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .ComPort = 2,
                                                  .LocalMode = true,
                                                  .DisplayMode = 3,
                                                  .TimeAllowed = 35},
                                 .node = 3,
                                 .locked_baud = 0},
                      TribbsCase{.name = "LowerCaseYIsPlain",
                                 .contents = Tribbs("3", "2", "14400", "38400", "y"),
                                 .caller = Caller{.First = "JOHN",
                                                  .Last = "SMITH",
                                                  .ComPort = 2,
                                                  .BaudRate = 38400,
                                                  .DisplayMode = 1,
                                                  .TimeAllowed = 35},
                                 .node = 3,
                                 .locked_baud = 38400},
                      TribbsCase{.name = "EmptyFile",
                                 .contents = "",
                                 .caller = Caller{.LocalMode = true, .DisplayMode = 1},
                                 .node = 1,
                                 .locked_baud = 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
