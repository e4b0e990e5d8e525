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
        DorinfoCase{.name = "Remote",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM2", "2400 BAUD,N,8,1", "2"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 2,
                                     .BaudRate = 2400,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "LowerCaseBaud",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "14400 baud", "1"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 14400,
                                     .DisplayMode = 2,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "PortZeroAndSpeedZero",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM0", "0 BAUD", "0"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .LocalMode = true,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "LocalSpeedWithAPort",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM2", "LOCAL", "0"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 2,
                                     .LocalMode = true,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "BaudAtTheStart",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM2", "BAUD 2400", "0"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 2,
                                     .LocalMode = true,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "TwoBlanksBeforeBaud",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM2", "2400  BAUD", "0"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 2,
                                     .LocalMode = true,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "OnlyTheFourthCharacterIsThePort",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM12", "9600 BAUD", "0"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 9600,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "ShortPortLine",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("CO", "9600 BAUD", "0"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .BaudRate = 9600,
                                     .LocalMode = true,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "GraphicsWithBlanks",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "2400 BAUD", " 1  "),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 2,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "QuickCountsOneHigher",
                    .bbs_type = kBbsQuick,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "2400 BAUD", " 1  "),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "Color1CountsOneHigher",
                    .bbs_type = kBbsRbbs,
                    .color1 = true,
                    .contents = Dorinfo("COM1", "2400 BAUD", "2"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 4,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "NumbersLoseTrailingBlanks",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "2400 BAUD", "0  ", " 100  ", "60   "),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 60}},
        DorinfoCase{.name = "BadNumbersAreZero",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "2400 BAUD", "x", "lots", "99999999999"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 1}},
        DorinfoCase{.name = "GraphicsWrapsInEightBits",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "2400 BAUD", "2147483647"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .SecurityLevel = 30,
                                     .TimeAllowed = 45}},
        DorinfoCase{.name = "TimeCappedAtMaxMinutes",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = Dorinfo("COM1", "2400 BAUD", "0", "10", "1500"),
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 10,
                                     .TimeAllowed = 999}},
        DorinfoCase{.name = "ShortFile",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = "BBS\r\nSYSOP\r\nLAST\r\nCOM1\r\n",
                    .caller = Caller{.ComPort = 1, .LocalMode = true, .DisplayMode = 1}},
        DorinfoCase{.name = "EmptyFile",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = "",
                    .caller = Caller{.LocalMode = true, .DisplayMode = 1}},
        DorinfoCase{.name = "BinaryAndLongLines",
                    .bbs_type = kBbsRbbs,
                    .color1 = false,
                    .contents = std::string("\0\xFF\r\n", 4) + std::string(1000, 'x') +
                                "\r\n\r\nCOM\xFF\r\n" + std::string(300, '9') + " BAUD\r\n\r\n" +
                                std::string(300, 'n') + "\r\n\x01\x02\r\n",
                    .caller = Caller{.First = std::string(30, 'N'),
                                     .Last = "\x01\x02",
                                     .LocalMode = true,
                                     .DisplayMode = 1}}),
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
