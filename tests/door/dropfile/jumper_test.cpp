#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string Jumper(const std::string& port, const std::string& speed, const std::string& graphics,
                   const std::string& ansi) {
  return NumberedLines(
      16,
      {{5, "john"}, {6, "Smith"}, {8, "40"}, {9, port}, {10, speed}, {15, graphics}, {16, ansi}});
}

struct JumperCase {
  const char* name;
  std::string contents;
  Caller caller;
  friend void PrintTo(const JumperCase& c, std::ostream* out) { *out << c.name; }
};

class JumperTest : public DropFileTest, public ::testing::WithParamInterface<JumperCase> {};

TEST_P(JumperTest, ReadsTheCaller) {
  const JumperCase& c = GetParam();
  Door.SecurityLevel = 99;
  Door.LocalMode = true;
  EXPECT_EQ(ReadAs(kBbs2am, "jumper.dat", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "Opening JUMPER.DAT");
}

INSTANTIATE_TEST_SUITE_P(
    Files, JumperTest,
    ::testing::Values(JumperCase{"TrueTrueIsAnsi", Jumper("1", "2400", "TRUE", "TRUE"),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .ComPort = 1,
                                        .BaudRate = 2400,
                                        .DisplayMode = 3,
                                        .TimeAllowed = 40}},
                      JumperCase{"GraphicsWithoutAnsi", Jumper("1", "2400", "TRUE", "FALSE"),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .ComPort = 1,
                                        .BaudRate = 2400,
                                        .DisplayMode = 2,
                                        .TimeAllowed = 40}},
                      JumperCase{"FalseFalseIsPlain", Jumper("1", "2400", "FALSE", "FALSE"),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .ComPort = 1,
                                        .BaudRate = 2400,
                                        .DisplayMode = 1,
                                        .TimeAllowed = 40}},
                      JumperCase{"AnsiAlone", Jumper("1", "2400", "FALSE", "TRUE"),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .ComPort = 1,
                                        .BaudRate = 2400,
                                        .DisplayMode = 3,
                                        .TimeAllowed = 40}},
                      JumperCase{"LowerCaseTrueIsNot", Jumper("1", "2400", "TRUE", "true"),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .ComPort = 1,
                                        .BaudRate = 2400,
                                        .DisplayMode = 1,
                                        .TimeAllowed = 40}},
                      JumperCase{"PortZeroIsLocal", Jumper("0", "2400", "", ""),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .BaudRate = 2400,
                                        .LocalMode = true,
                                        .DisplayMode = 1,
                                        .TimeAllowed = 40}},
                      JumperCase{"SpeedZeroIsLocal", Jumper("2", "0", "", ""),
                                 Caller{.First = "JOHN",
                                        .Last = "SMITH",
                                        .ComPort = 2,
                                        .LocalMode = true,
                                        .DisplayMode = 1,
                                        .TimeAllowed = 40}},
                      JumperCase{"EmptyFile", "", Caller{.LocalMode = true, .DisplayMode = 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
