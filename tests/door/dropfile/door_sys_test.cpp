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
        DoorSysCase{"Ansi", DoorSys("COM2:", "38400", "john smith", "500", "GR"), 999,
                    Caller{"JOHN", "SMITH", 2, 38400, false, 3, 100, 500}},
        DoorSysCase{"TimeCapped", DoorSys("COM2:", "38400", "john smith", "500", "GR"), 60,
                    Caller{"JOHN", "SMITH", 2, 38400, false, 3, 100, 60}},
        DoorSysCase{"Rip", DoorSys("COM1:", "2400", "Ann Lee", "30", "RIP"), 999,
                    Caller{"ANN", "LEE", 1, 2400, false, 5, 100, 30}},
        DoorSysCase{"LowerCaseGrIsPlain", DoorSys("COM1:", "2400", "Ann Lee", "30", "gr"), 999,
                    Caller{"ANN", "LEE", 1, 2400, false, 1, 100, 30}},
        DoorSysCase{"NoGraphics", DoorSys("COM1:", "2400", "Ann Lee", "30", "NG"), 999,
                    Caller{"ANN", "LEE", 1, 2400, false, 1, 100, 30}},
        DoorSysCase{"LocalByPortZero", DoorSys("COM0:", "0", "Sysop", "30", "GR"), 999,
                    Caller{"SYSOP", "", 0, 0, true, 3, 100, 30}},
        DoorSysCase{"SpeedDoesNotMakeItLocal", DoorSys("COM3:", "0", "A B", "30", "GR"), 999,
                    Caller{"A", "B", 3, 0, false, 3, 100, 30}},
        DoorSysCase{"SpeedWithTrailingBlank", DoorSys("COM1:", "19200 ", "A B", "30", "GR"), 999,
                    Caller{"A", "B", 1, 0, false, 3, 100, 30}},
        DoorSysCase{"PortWithoutColon", DoorSys("COM4", "9600", "A B", "30", "GR"), 999,
                    Caller{"A", "B", 4, 9600, false, 3, 100, 30}},
        DoorSysCase{"TwoDigitPortLosesItsSecond", DoorSys("COM12:", "9600", "A B", "30", "GR"), 999,
                    Caller{"A", "B", 0, 9600, true, 3, 100, 30}},
        DoorSysCase{"ThreeWordName", DoorSys("COM1:", "9600", "Mary Ann Lee", "30", "GR"), 999,
                    Caller{"MARY", "ANNLEE", 1, 9600, false, 3, 100, 30}},
        DoorSysCase{"NegativeMinutesKept", DoorSys("COM1:", "9600", "A B", "-10", "GR"), 999,
                    Caller{"A", "B", 1, 9600, false, 3, 100, -10}},
        DoorSysCase{"MinutesKeepSixteenBits", DoorSys("COM1:", "9600", "A B", "65546", "GR"), 999,
                    Caller{"A", "B", 1, 9600, false, 3, 100, 10}},
        DoorSysCase{"EmptyFile", "", 999, Caller{"", "", 0, 0, true, 1, 0, 0}},
        DoorSysCase{"BareLineFeedsAndBinary",
                    "COM1:\n\n\n\n\xFF\xFE\n\n\n\n\nJ\0E X\n\n\n\n\n 12\n\n\n\n 7\nGR\n"s, 999,
                    Caller{"J\0E"s, "X", 1, 0, false, 3, 12, 7}}),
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
  EXPECT_EQ(CurrentCaller(), (Caller{"SYSOP", "", 2, 0, false, 3, 100, 30}));
  EXPECT_EQ(host.ScreenText(), "Opening \"DOOR.SYS\".");
}

}  // namespace
}  // namespace vek
