#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string ChainTxt(const std::string& ansi, const std::string& local, const std::string& seconds,
                     const std::string& sysop = "Wayne Bell") {
  return NumberedLines(31, {{1, "1"},
                            {2, "john smith"},
                            {3, "John Smith"},
                            {11, "80"},
                            {14, ansi},
                            {15, local},
                            {16, seconds},
                            {20, "2400"},
                            {21, "1"},
                            {22, "The Kettle  BBS"},
                            {23, sysop},
                            {24, "999"}});
}

struct ChainCase {
  const char* name;
  std::string contents;
  Caller caller;
  friend void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }
};

class ChainTxtTest : public DropFileTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTxtTest, ReadsTheCaller) {
  const ChainCase& c = GetParam();
  EXPECT_EQ(ReadAs(kBbsWwiv, "CHAIN.TXT", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "Opening file \"Chain.txt\"");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChainTxtTest,
    ::testing::Values(ChainCase{"AnsiLocal", ChainTxt("1", "0", "  3600.000"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .LocalMode = true,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = 60}},
                      ChainCase{"PlainRemote", ChainTxt("0", "1", "3600.000"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 1,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = 60}},
                      ChainCase{"OnlyAZeroIsPlain", ChainTxt(" 0", "00", "3600.0"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = 60}},
                      ChainCase{"RemainderSecondsDropped", ChainTxt("1", "1", "719.99"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = 11}},
                      ChainCase{"SecondsWithoutFraction", ChainTxt("1", "1", "  1800"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = 30}},
                      ChainCase{"SecondsCappedAtMaxMinutes", ChainTxt("1", "1", "99999999.5"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = 999}},
                      ChainCase{"BadSeconds", ChainTxt("1", "1", "lots.5"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80}},
                      ChainCase{"NegativeSeconds", ChainTxt("1", "1", "-125.0"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80,
                                       .TimeAllowed = -2}},
                      ChainCase{"SecondsThatOverflowAreZero", ChainTxt("1", "1", "99999999999.0"),
                                Caller{.First = "JOHN",
                                       .Last = "SMITH",
                                       .ComPort = 1,
                                       .BaudRate = 2400,
                                       .DisplayMode = 3,
                                       .SecurityLevel = 80}},
                      ChainCase{"EmptyFile", "", Caller{.DisplayMode = 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, ChainTxtGivesTheBoardAndTheSysopInTheirOwnCase) {
  EXPECT_EQ(ReadAs(kBbsWwiv, "chain.txt", ChainTxt("1", "1", "60.0", "wayne de Bell")), 0);
  EXPECT_EQ(Door.BbsName, "The Kettle  BBS");
  EXPECT_EQ(Door.SysopFirstName, "wayne");
  EXPECT_EQ(Door.SysopLastName, "deBell");
}

}  // namespace
}  // namespace vek
