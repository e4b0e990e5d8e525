#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string Sfdoors(const std::string& speed, const std::string& port, const std::string& ansi) {
  return NumberedLines(20, {{1, "5"},
                            {2, "john smith"},
                            {3, "secret"},
                            {4, "John"},
                            {5, speed},
                            {6, port},
                            {7, "60"},
                            {8, "1234"},
                            {10, ansi},
                            {11, "25"}});
}

struct SfdoorsCase {
  const char* name;
  std::string contents;
  Caller caller;
  friend void PrintTo(const SfdoorsCase& c, std::ostream* out) { *out << c.name; }
};

class SfdoorsTest : public DropFileTest, public ::testing::WithParamInterface<SfdoorsCase> {};

TEST_P(SfdoorsTest, ReadsTheCaller) {
  const SfdoorsCase& c = GetParam();
  EXPECT_EQ(ReadAs(kBbsSpitfire, "sfdoors.dat", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "Opening \"SFDOORS.DAT\".");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SfdoorsTest,
    ::testing::Values(SfdoorsCase{"Remote", Sfdoors("2400", "1", "true"),
                                  Caller{.First = "JOHN",
                                         .Last = "SMITH",
                                         .ComPort = 1,
                                         .BaudRate = 2400,
                                         .DisplayMode = 3,
                                         .SecurityLevel = 25,
                                         .TimeAllowed = 60}},
                      SfdoorsCase{"SpeedZeroIsLocal", Sfdoors("0", "1", "TRUE"),
                                  Caller{.First = "JOHN",
                                         .Last = "SMITH",
                                         .ComPort = 1,
                                         .LocalMode = true,
                                         .DisplayMode = 3,
                                         .SecurityLevel = 25,
                                         .TimeAllowed = 60}},
                      SfdoorsCase{"PortZeroIsLocal", Sfdoors("2400", "0", "FALSE"),
                                  Caller{.First = "JOHN",
                                         .Last = "SMITH",
                                         .BaudRate = 2400,
                                         .LocalMode = true,
                                         .DisplayMode = 1,
                                         .SecurityLevel = 25,
                                         .TimeAllowed = 60}},
                      SfdoorsCase{"EmptyFile", "", Caller{.LocalMode = true, .DisplayMode = 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
