#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string InfoBbs(const std::string& name, const std::string& local, const std::string& ansi,
                    const std::string& speed = "14400", const std::string& port = "2") {
  return NumberedLines(9, {{1, name},
                           {2, speed},
                           {3, port},
                           {4, "20"},
                           {5, local},
                           {6, "TRUE"},
                           {7, "75"},
                           {8, ansi},
                           {9, "FALSE"}});
}

struct InfoBbsCase {
  const char* name;
  std::string contents;
  Caller caller;
  friend void PrintTo(const InfoBbsCase& c, std::ostream* out) { *out << c.name; }
};

class InfoBbsTest : public DropFileTest, public ::testing::WithParamInterface<InfoBbsCase> {};

TEST_P(InfoBbsTest, ReadsTheCaller) {
  const InfoBbsCase& c = GetParam();
  EXPECT_EQ(ReadAs(kBbsPhoenix, "INFO.BBS", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "Opening file \"info.bbs\"");
}

INSTANTIATE_TEST_SUITE_P(
    Files, InfoBbsTest,
    ::testing::Values(InfoBbsCase{"Remote", InfoBbs("John Smith", "FALSE", "TRUE"),
                                  Caller{.First = "JOHN",
                                         .Last = "SMITH",
                                         .ComPort = 2,
                                         .BaudRate = 14400,
                                         .DisplayMode = 3,
                                         .SecurityLevel = 20,
                                         .TimeAllowed = 75}},
                      InfoBbsCase{"LocalInAnyCase", InfoBbs("John Smith", "true", "TRUE"),
                                  Caller{.First = "JOHN",
                                         .Last = "SMITH",
                                         .ComPort = 2,
                                         .BaudRate = 14400,
                                         .LocalMode = true,
                                         .DisplayMode = 3,
                                         .SecurityLevel = 20,
                                         .TimeAllowed = 75}},
                      InfoBbsCase{"AnsiOnlyInUpperCase", InfoBbs("John Smith", "FALSE", "True"),
                                  Caller{.First = "JOHN",
                                         .Last = "SMITH",
                                         .ComPort = 2,
                                         .BaudRate = 14400,
                                         .DisplayMode = 1,
                                         .SecurityLevel = 20,
                                         .TimeAllowed = 75}},
                      InfoBbsCase{"NameCutAt25",
                                  InfoBbs("Bartholomew Fitzgeraldson-Smythe", "FALSE", "TRUE"),
                                  Caller{.First = "BARTHOLOMEW",
                                         .Last = "FITZGERALDSON",
                                         .ComPort = 2,
                                         .BaudRate = 14400,
                                         .DisplayMode = 3,
                                         .SecurityLevel = 20,
                                         .TimeAllowed = 75}},
                      InfoBbsCase{"ZeroByteInNameIsABlank",
                                  InfoBbs(std::string("Ann\0Lee", 7), "FALSE", "TRUE"),
                                  Caller{.First = "ANN",
                                         .Last = "LEE",
                                         .ComPort = 2,
                                         .BaudRate = 14400,
                                         .DisplayMode = 3,
                                         .SecurityLevel = 20,
                                         .TimeAllowed = 75}},
                      InfoBbsCase{"BadNumbers", InfoBbs("A B", "FALSE", "TRUE", "fast", "COM2"),
                                  Caller{.First = "A",
                                         .Last = "B",
                                         .DisplayMode = 3,
                                         .SecurityLevel = 20,
                                         .TimeAllowed = 75}},
                      InfoBbsCase{"EmptyFile", "", Caller{.DisplayMode = 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
