#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string Callinfo(const std::string& color, const std::string& remote, const std::string& port) {
  return NumberedLines(40, {{1, "john smith"},
                            {2, "3"},
                            {3, "secret"},
                            {4, "10"},
                            {5, "45"},
                            {6, color},
                            {28, remote},
                            {29, port},
                            {30, "1"},
                            {31, "9600"}});
}

struct CallinfoCase {
  const char* name;
  std::string contents;
  Caller caller;
  friend void PrintTo(const CallinfoCase& c, std::ostream* out) { *out << c.name; }
};

class CallinfoTest : public DropFileTest, public ::testing::WithParamInterface<CallinfoCase> {};

TEST_P(CallinfoTest, ReadsTheCaller) {
  const CallinfoCase& c = GetParam();
  EXPECT_EQ(ReadAs(kBbsCallinfo, "CALLINFO.BBS", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "Opening file \"Callinfo.bbs\".");
}

INSTANTIATE_TEST_SUITE_P(
    Files, CallinfoTest,
    ::testing::Values(CallinfoCase{"ColorRemote", Callinfo("COLOR", "REMOTE", "COM2"),
                                   Caller{.First = "JOHN",
                                          .Last = "SMITH",
                                          .ComPort = 2,
                                          .BaudRate = 9600,
                                          .DisplayMode = 3,
                                          .SecurityLevel = 10,
                                          .TimeAllowed = 45}},
                      CallinfoCase{"LowerCaseStillCounts", Callinfo("color", "remote", "COM2"),
                                   Caller{.First = "JOHN",
                                          .Last = "SMITH",
                                          .ComPort = 2,
                                          .BaudRate = 9600,
                                          .DisplayMode = 3,
                                          .SecurityLevel = 10,
                                          .TimeAllowed = 45}},
                      CallinfoCase{"MonoLocal", Callinfo("MONO", "LOCAL", "COM0"),
                                   Caller{.First = "JOHN",
                                          .Last = "SMITH",
                                          .BaudRate = 9600,
                                          .LocalMode = true,
                                          .DisplayMode = 1,
                                          .SecurityLevel = 10,
                                          .TimeAllowed = 45}},
                      CallinfoCase{"ShortPortLine", Callinfo("COLOR", "REMOTE", "COM"),
                                   Caller{.First = "JOHN",
                                          .Last = "SMITH",
                                          .BaudRate = 9600,
                                          .DisplayMode = 3,
                                          .SecurityLevel = 10,
                                          .TimeAllowed = 45}},
                      CallinfoCase{"EmptyFile", "", Caller{.LocalMode = true, .DisplayMode = 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
