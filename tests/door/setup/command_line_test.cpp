#include "door/setup/command_line.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/door/setup/config_fields.h"
#include "tests/support/door_run.h"
#include "tests/support/readable_text.h"

namespace vek {
namespace {

struct SwitchCase {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(ConfigFields&)> change;  // what the switches change from the defaults

  friend void PrintTo(const SwitchCase& c, std::ostream* out) {
    if (c.arguments.empty()) *out << "no arguments";
    for (size_t i = 0; i < c.arguments.size(); ++i)
      *out << (i == 0 ? "" : " ") << ReadableText(c.arguments[i]);
  }
};

class SwitchTest : public DoorRunTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, SetsItsFieldAndNoOther) {
  const SwitchCase& c = GetParam();
  StoreStartupValues();
  Door.BbsType = kBbsLocal;
  // Left from before: the parser starts these four over.
  Door.ForceLocal = true;
  Door.DropFilePath = "OLD\\";
  Door.DropFileName = "OLD.SYS";
  Door.ConfigNodeSuffix = "9";
  ConfigFields expected = CurrentConfigFields();
  expected.ForceLocal = false;
  expected.DropFilePath.clear();
  expected.DropFileName.clear();
  expected.ConfigNodeSuffix.clear();
  c.change(expected);
  EXPECT_EQ(Run(ParseCommandLine, c.arguments), 0);
  EXPECT_EQ(CurrentConfigFields(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTest,
    ::testing::Values(
        SwitchCase{"None", {}, [](ConfigFields&) {}},
        SwitchCase{"Baud", {"/B38400"}, [](ConfigFields& f) { f.LockedBaud = 38400; }},
        SwitchCase{"BaudBad", {"/B38K"}, [](ConfigFields&) {}},
        SwitchCase{"ComPort", {"/C2"}, [](ConfigFields& f) { f.ComPort = 2; }},
        SwitchCase{"LowerCaseLetter", {"/c3"}, [](ConfigFields& f) { f.ComPort = 3; }},
        SwitchCase{"ComPortKeepsEightBits", {"/C258"}, [](ConfigFields& f) { f.ComPort = 2; }},
        SwitchCase{"Local", {"/L"}, [](ConfigFields& f) { f.ForceLocal = true; }},
        SwitchCase{"NodeSuffix", {"/M2"}, [](ConfigFields& f) { f.ConfigNodeSuffix = "2"; }},
        SwitchCase{
            "NodeSuffixCutToTwo", {"/m123"}, [](ConfigFields& f) { f.ConfigNodeSuffix = "12"; }},
        SwitchCase{
            "NodeSuffixUpperCase", {"/Ma"}, [](ConfigFields& f) { f.ConfigNodeSuffix = "A"; }},
        SwitchCase{"Node", {"/N5"}, [](ConfigFields& f) { f.NodeNumber = 5; }},
        SwitchCase{"NodeZero", {"/N0"}, [](ConfigFields& f) { f.NodeNumber = 0; }},
        SwitchCase{"NodeWithoutNumber", {"/N"}, [](ConfigFields& f) { f.NodeNumber = 0; }},
        SwitchCase{"PathGetsABackslash",
                   {"/Pc:\\bbs\\node1"},
                   [](ConfigFields& f) { f.DropFilePath = "C:\\BBS\\NODE1\\"; }},
        SwitchCase{"PathWithBackslash",
                   {"/PC:\\BBS\\"},
                   [](ConfigFields& f) { f.DropFilePath = "C:\\BBS\\"; }},
        SwitchCase{"PathAlone", {"/P"}, [](ConfigFields& f) { f.DropFilePath = "\\"; }},
        SwitchCase{"PathWithSlashes",
                   {"/P/srv/bbs"},
                   [](ConfigFields& f) { f.DropFilePath = "/SRV/BBS\\"; }},
        SwitchCase{"Rip", {"/R"}, [](ConfigFields& f) { f.LocalRipRequested = true; }},
        SwitchCase{"ScreenOff", {"/v"}, [](ConfigFields& f) { f.LocalScreenOff = true; }},
        SwitchCase{"NetworkTimeSlice", {"/W"}, [](ConfigFields& f) { f.NetworkTimeSlice = true; }},
        SwitchCase{"NoRip", {"--no-rip"}, [](ConfigFields& f) { f.RipQueryOff = true; }},
        SwitchCase{"NoRipWithAValueIsNotIt", {"--no-rip=yes"}, [](ConfigFields&) {}},
        SwitchCase{"DropFileKeepsItsCase",
                   {"--dropfile=/srv/Mystic/temp1/door32.sys"},
                   [](ConfigFields& f) { f.DropFileName = "/srv/Mystic/temp1/door32.sys"; }},
        SwitchCase{"DropFileOptionInAnyCase",
                   {"--DropFile=Door.Sys", "/P/bbs"},
                   [](ConfigFields& f) {
                     f.DropFileName = "Door.Sys";
                     f.DropFilePath = "/BBS\\";
                   }},
        SwitchCase{"DropFileWithoutEqualsIgnored", {"--dropfile"}, [](ConfigFields&) {}},
        SwitchCase{"OthersIgnored",
                   {"/", "/X5", "B38400", "-C2", "2", "", "//C2", "\xFF"},
                   [](ConfigFields&) {}},
        SwitchCase{"AnyOrderLaterWins",
                   {"/C2", "/W", "3", "/M1", "/C4", "/m2"},
                   [](ConfigFields& f) {
                     f.ComPort = 4;
                     f.NetworkTimeSlice = true;
                     f.ConfigNodeSuffix = "2";
                   }},
        SwitchCase{"ExtraTextAfterFlagSwitches",
                   {"/Local", "/Rip"},
                   [](ConfigFields& f) {
                     f.ForceLocal = true;
                     f.LocalRipRequested = true;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vek
