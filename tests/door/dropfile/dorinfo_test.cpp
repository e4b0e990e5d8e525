#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

std::string Dorinfo(const std::string& port, const std::string& speed, const std::string& graphics,
                    const std::string& security = "30", const std::string& minutes = "45") {
  return NumberedLines(13, {{1, "THE COPPER KETTLE"},
                            {2, "BRANT"},
                            {3, "HALVEY"},
                            {4, port},
                            {5, speed},
                            {6, "0"},
                            {7, "john"},
                            {8, "Smith"},
                            {9, "Springfield, IL"},
                            {10, graphics},
                            {11, security},
                            {12, minutes},
                            {13, "-1"}});
}

struct DorinfoCase {
  const char* name;
  uint8_t bbs_type;
  bool color1;  // configured with COLOR1
  std::string contents;
  Caller caller;
  friend void PrintTo(const DorinfoCase& c, std::ostream* out) { *out << c.name; }
};

class DorinfoTest : public DropFileTest, public ::testing::WithParamInterface<DorinfoCase> {};

TEST_P(DorinfoTest, ReadsTheCaller) {
  const DorinfoCase& c = GetParam();
  Door.DorinfoColor1 = c.color1;
  EXPECT_EQ(ReadAs(c.bbs_type, "DORINFO1.DEF", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "");  // nothing is shown before the file opens
}

INSTANTIATE_TEST_SUITE_P(
    Files, DorinfoTest,
    ::testing::Values(
        DorinfoCase{"Remote", kBbsRbbs, false, Dorinfo("COM2", "2400 BAUD,N,8,1", "2"),
                    Caller{"JOHN", "SMITH", 2, 2400, false, 3, 30, 45}},
        DorinfoCase{"LowerCaseBaud", kBbsRbbs, false, Dorinfo("COM1", "14400 baud", "1"),
                    Caller{"JOHN", "SMITH", 1, 14400, false, 2, 30, 45}},
        DorinfoCase{"PortZeroAndSpeedZero", kBbsRbbs, false, Dorinfo("COM0", "0 BAUD", "0"),
                    Caller{"JOHN", "SMITH", 0, 0, true, 1, 30, 45}},
        DorinfoCase{"LocalSpeedWithAPort", kBbsRbbs, false, Dorinfo("COM2", "LOCAL", "0"),
                    Caller{"JOHN", "SMITH", 2, 0, true, 1, 30, 45}},
        DorinfoCase{"BaudAtTheStart", kBbsRbbs, false, Dorinfo("COM2", "BAUD 2400", "0"),
                    Caller{"JOHN", "SMITH", 2, 0, true, 1, 30, 45}},
        DorinfoCase{"TwoBlanksBeforeBaud", kBbsRbbs, false, Dorinfo("COM2", "2400  BAUD", "0"),
                    Caller{"JOHN", "SMITH", 2, 0, true, 1, 30, 45}},
        DorinfoCase{"OnlyTheFourthCharacterIsThePort", kBbsRbbs, false,
                    Dorinfo("COM12", "9600 BAUD", "0"),
                    Caller{"JOHN", "SMITH", 1, 9600, false, 1, 30, 45}},
        DorinfoCase{"ShortPortLine", kBbsRbbs, false, Dorinfo("CO", "9600 BAUD", "0"),
                    Caller{"JOHN", "SMITH", 0, 9600, true, 1, 30, 45}},
        DorinfoCase{"GraphicsWithBlanks", kBbsRbbs, false, Dorinfo("COM1", "2400 BAUD", " 1  "),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 2, 30, 45}},
        DorinfoCase{"QuickCountsOneHigher", kBbsQuick, false, Dorinfo("COM1", "2400 BAUD", " 1  "),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 3, 30, 45}},
        DorinfoCase{"Color1CountsOneHigher", kBbsRbbs, true, Dorinfo("COM1", "2400 BAUD", "2"),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 4, 30, 45}},
        DorinfoCase{"NumbersLoseTrailingBlanks", kBbsRbbs, false,
                    Dorinfo("COM1", "2400 BAUD", "0  ", " 100  ", "60   "),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 1, 100, 60}},
        DorinfoCase{"BadNumbersAreZero", kBbsRbbs, false,
                    Dorinfo("COM1", "2400 BAUD", "x", "lots", "99999999999"),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 1, 0, 0}},
        DorinfoCase{"GraphicsWrapsInEightBits", kBbsRbbs, false,
                    Dorinfo("COM1", "2400 BAUD", "2147483647"),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 0, 30, 45}},
        DorinfoCase{"TimeCappedAtMaxMinutes", kBbsRbbs, false,
                    Dorinfo("COM1", "2400 BAUD", "0", "10", "1500"),
                    Caller{"JOHN", "SMITH", 1, 2400, false, 1, 10, 999}},
        DorinfoCase{"ShortFile", kBbsRbbs, false, "BBS\r\nSYSOP\r\nLAST\r\nCOM1\r\n",
                    Caller{"", "", 1, 0, true, 1, 0, 0}},
        DorinfoCase{"EmptyFile", kBbsRbbs, false, "", Caller{"", "", 0, 0, true, 1, 0, 0}},
        DorinfoCase{"BinaryAndLongLines", kBbsRbbs, false,
                    std::string("\0\xFF\r\n", 4) + std::string(1000, 'x') + "\r\n\r\nCOM\xFF\r\n" +
                        std::string(300, '9') + " BAUD\r\n\r\n" + std::string(300, 'n') +
                        "\r\n\x01\x02\r\n",
                    Caller{std::string(30, 'N'), "\x01\x02", 0, 0, true, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, DorinfoIsNamedAfterTheNodeAsItStoodBefore) {
  node.WriteFile("dorinfo12.def", Dorinfo("COM2", "2400 BAUD", "1"));
  Door.NodeNumber = 12;
  EXPECT_EQ(ReadAs(kBbsRbbs), 0);
  EXPECT_EQ(Door.UserFirstName, "JOHN");

  node.WriteFile("DORINFO0.DEF", Dorinfo("COM2", "2400 BAUD", "1"));
  Door.NodeNumber = 0;
  Door.UserFirstName.clear();
  EXPECT_EQ(ReadAs(kBbsRbbs), 0);
  EXPECT_EQ(Door.UserFirstName, "JOHN");
  EXPECT_EQ(Door.NodeNumber, 1);
}

TEST_F(DropFileTest, QuickTurnsColor1On) {
  EXPECT_EQ(ReadAs(kBbsQuick, "DORINFO1.DEF", Dorinfo("COM2", "2400 BAUD", "1")), 0);
  EXPECT_TRUE(Door.DorinfoColor1);
  StartRun();
  StoreConfigDefaults();
  Door.NodeNumber = 1;
  EXPECT_EQ(ReadAs(kBbsRbbs), 0);
  EXPECT_FALSE(Door.DorinfoColor1);
}

// Started with a wire for the caller, a file that names no port is an error, not a local
// session nobody sees; "COM0" still asks for one.
struct WiredCase {
  const char* name;
  std::string contents;
  std::string screen;
  friend void PrintTo(const WiredCase& c, std::ostream* out) { *out << c.name; }
};

class DorinfoWithWireTest : public DropFileTest, public ::testing::WithParamInterface<WiredCase> {};

TEST_P(DorinfoWithWireTest, NamesAPortOrEnds) {
  host.SetWireGiven(1, true);
  EXPECT_EQ(ReadAs(kBbsRbbs, "DORINFO1.DEF", GetParam().contents), 0);
  EXPECT_EQ(host.ScreenText(), GetParam().screen);
}

const std::string kNoPort = "ERROR: DORINFO1.DEF line 4 names no COM port";

INSTANTIATE_TEST_SUITE_P(
    Files, DorinfoWithWireTest,
    ::testing::Values(WiredCase{"EmptyFile", "", kNoPort},
                      WiredCase{"NoDigit", Dorinfo("COMX", "2400 BAUD", "1"), kNoPort},
                      WiredCase{"ShortPortLine", Dorinfo("CO", "2400 BAUD", "1"), kNoPort},
                      WiredCase{"PortZeroStaysLocal", Dorinfo("COM0", "0 BAUD", "1"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
