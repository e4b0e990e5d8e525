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
    ::testing::Values(
        InfoBbsCase{"Remote", InfoBbs("John Smith", "FALSE", "TRUE"),
                    Caller{"JOHN", "SMITH", 2, 14400, false, 3, 20, 75}},
        InfoBbsCase{"LocalInAnyCase", InfoBbs("John Smith", "true", "TRUE"),
                    Caller{"JOHN", "SMITH", 2, 14400, true, 3, 20, 75}},
        InfoBbsCase{"AnsiOnlyInUpperCase", InfoBbs("John Smith", "FALSE", "True"),
                    Caller{"JOHN", "SMITH", 2, 14400, false, 1, 20, 75}},
        InfoBbsCase{"NameCutAt25", InfoBbs("Bartholomew Fitzgeraldson-Smythe", "FALSE", "TRUE"),
                    Caller{"BARTHOLOMEW", "FITZGERALDSON", 2, 14400, false, 3, 20, 75}},
        InfoBbsCase{"ZeroByteInNameIsABlank", InfoBbs(std::string("Ann\0Lee", 7), "FALSE", "TRUE"),
                    Caller{"ANN", "LEE", 2, 14400, false, 3, 20, 75}},
        InfoBbsCase{"BadNumbers", InfoBbs("A B", "FALSE", "TRUE", "fast", "COM2"),
                    Caller{"A", "B", 0, 0, false, 3, 20, 75}},
        InfoBbsCase{"EmptyFile", "", Caller{"", "", 0, 0, false, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
