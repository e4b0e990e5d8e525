#include <ostream>
#include <string>

#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

using namespace std::string_literals;

std::string DoorSys(const std::string& port, const std::string& speed, const std::string& name,
                    const std::string& minutes, const std::string& graphics) {
  return NumberedLines(52, {{1, port},
                            {2, "2400"},  // the caller's speed: not used
                            {3, "8"},
                            {4, "1"},
                            {5, speed},
                            {6, "Y"},
                            {9, "Y"},
                            {10, name},
                            {11, "Springfield, IL"},
                            {15, "100"},
                            {16, "3"},
                            {18, "7200"},
                            {19, minutes},
                            {20, graphics},
                            {21, "23"}});
}

struct DoorSysCase {
  const char* name;
  std::string contents;
  uint16_t max_minutes;
  Caller caller;
  friend void PrintTo(const DoorSysCase& c, std::ostream* out) { *out << c.name; }
};

class DoorSysTest : public DropFileTest, public ::testing::WithParamInterface<DoorSysCase> {};

TEST_P(DoorSysTest, ReadsTheCaller) {
  const DoorSysCase& c = GetParam();
  Door.MaxMinutes = c.max_minutes;
  EXPECT_EQ(ReadAs(kBbsDoorSys, "DOOR.SYS", c.contents), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "Opening \"DOOR.SYS\".");
}

INSTANTIATE_TEST_SUITE_P(
    Files, DoorSysTest,
    ::testing::Values(
        DoorSysCase{.name = "Ansi",
                    .contents = DoorSys("COM2:", "38400", "john smith", "500", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 2,
                                     .BaudRate = 38400,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 500}},
        DoorSysCase{.name = "TimeCapped",
                    .contents = DoorSys("COM2:", "38400", "john smith", "500", "GR"),
                    .max_minutes = 60,
                    .caller = Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .ComPort = 2,
                                     .BaudRate = 38400,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 60}},
        DoorSysCase{.name = "Rip",
                    .contents = DoorSys("COM1:", "2400", "Ann Lee", "30", "RIP"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "ANN",
                                     .Last = "LEE",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 5,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "LowerCaseGrIsPlain",
                    .contents = DoorSys("COM1:", "2400", "Ann Lee", "30", "gr"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "ANN",
                                     .Last = "LEE",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "NoGraphics",
                    .contents = DoorSys("COM1:", "2400", "Ann Lee", "30", "NG"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "ANN",
                                     .Last = "LEE",
                                     .ComPort = 1,
                                     .BaudRate = 2400,
                                     .DisplayMode = 1,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "LocalByPortZero",
                    .contents = DoorSys("COM0:", "0", "Sysop", "30", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "SYSOP",
                                     .LocalMode = true,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "SpeedDoesNotMakeItLocal",
                    .contents = DoorSys("COM3:", "0", "A B", "30", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "A",
                                     .Last = "B",
                                     .ComPort = 3,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "SpeedWithTrailingBlank",
                    .contents = DoorSys("COM1:", "19200 ", "A B", "30", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "A",
                                     .Last = "B",
                                     .ComPort = 1,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "PortWithoutColon",
                    .contents = DoorSys("COM4", "9600", "A B", "30", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "A",
                                     .Last = "B",
                                     .ComPort = 4,
                                     .BaudRate = 9600,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "TwoDigitPortLosesItsSecond",
                    .contents = DoorSys("COM12:", "9600", "A B", "30", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "A",
                                     .Last = "B",
                                     .BaudRate = 9600,
                                     .LocalMode = true,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "ThreeWordName",
                    .contents = DoorSys("COM1:", "9600", "Mary Ann Lee", "30", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "MARY",
                                     .Last = "ANNLEE",
                                     .ComPort = 1,
                                     .BaudRate = 9600,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}},
        DoorSysCase{.name = "NegativeMinutesKept",
                    .contents = DoorSys("COM1:", "9600", "A B", "-10", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "A",
                                     .Last = "B",
                                     .ComPort = 1,
                                     .BaudRate = 9600,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = -10}},
        DoorSysCase{.name = "MinutesKeepSixteenBits",
                    .contents = DoorSys("COM1:", "9600", "A B", "65546", "GR"),
                    .max_minutes = 999,
                    .caller = Caller{.First = "A",
                                     .Last = "B",
                                     .ComPort = 1,
                                     .BaudRate = 9600,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 10}},
        DoorSysCase{.name = "EmptyFile",
                    .contents = "",
                    .max_minutes = 999,
                    .caller = Caller{.LocalMode = true, .DisplayMode = 1}},
        DoorSysCase{
            .name = "BareLineFeedsAndBinary",
            .contents = "COM1:\n\n\n\n\xFF\xFE\n\n\n\n\nJ\0E X\n\n\n\n\n 12\n\n\n\n 7\nGR\n"s,
            .max_minutes = 999,
            .caller = Caller{.First = "J\0E"s,
                             .Last = "X",
                             .ComPort = 1,
                             .DisplayMode = 3,
                             .SecurityLevel = 12,
                             .TimeAllowed = 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Started with a wire for the caller, the door must not sit as a local session when the file
// gives no port: the caller would get nothing and a hangup would go unseen.
struct NoPortCase {
  const char* name;
  std::string contents;
  friend void PrintTo(const NoPortCase& c, std::ostream* out) { *out << c.name; }
};

class DoorSysWithWireTest : public DropFileTest,
                            public ::testing::WithParamInterface<NoPortCase> {};

TEST_P(DoorSysWithWireTest, NoPortIsTheDropFileError) {
  host.SetWireGiven(2, true);
  EXPECT_EQ(ReadAs(kBbsDoorSys, "DOOR.SYS", GetParam().contents), 0);
  EXPECT_EQ(host.ScreenText(), "Opening \"DOOR.SYS\".\nERROR: DOOR.SYS line 1 names no COM port");
  EXPECT_EQ(host.Beeps, 4);
  EXPECT_FALSE(Program().ErrorAddrSet);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DoorSysWithWireTest,
    ::testing::Values(NoPortCase{"EmptyFile", ""},
                      NoPortCase{"Binary", "\xFF\xFE\x01\x80garbage\0\xC3"s},
                      NoPortCase{"CarriageReturnsOnly", "COM1:\r2400\r8\r1\r2400\rY\r"},
                      NoPortCase{"NoDigit", DoorSys("COMX:", "9600", "A B", "30", "GR")},
                      NoPortCase{"LongerThanALine", DoorSys("COM1:" + std::string(300, '9'), "9600",
                                                            "A B", "30", "GR")}),
    [](const auto& info) { return std::string(info.param.name); });

// A port 0 the BBS wrote while it gave the door the caller's wire: the wire wins, so the
// caller is served on it rather than left with a local session.
TEST_F(DropFileTest, DoorSysPortZeroWithAWireIsThatWire) {
  host.SetWireGiven(2, true);
  EXPECT_EQ(ReadAs(kBbsDoorSys, "DOOR.SYS", DoorSys("COM0:", "0", "Sysop", "30", "GR")), 0);
  EXPECT_EQ(CurrentCaller(), (Caller{.First = "SYSOP",
                                     .ComPort = 2,
                                     .DisplayMode = 3,
                                     .SecurityLevel = 100,
                                     .TimeAllowed = 30}));
  EXPECT_EQ(host.ScreenText(), "Opening \"DOOR.SYS\".");
}

}  // namespace
}  // namespace vek
