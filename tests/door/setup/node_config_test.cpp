#include "door/setup/node_config.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/door/setup/config_fields.h"
#include "tests/support/door_run.h"
#include "tests/support/readable_text.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

constexpr std::string_view kConfigName = "VEK.CTL";

class NodeConfigTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    node.Enter();
    CrtInit();
  }

  // Reads the node configuration as the start-up does; gives the exit code.
  int ReadExisting(std::vector<std::string> arguments = {}) {
    return Run(
        [] {
          StoreStartupValues();
          ReadNodeConfig(kConfigName);
        },
        std::move(arguments));
  }
  int ReadConfig(std::string_view contents, std::vector<std::string> arguments = {}) {
    node.WriteFile("VEK.CTL", contents);
    return ReadExisting(std::move(arguments));
  }

  // The fatal error display: two bells, the line, two bells, two seconds to read it.
  void ExpectError(std::string_view message) {
    EXPECT_EQ(host.ScreenText(), "ERROR: " + std::string(message));
    EXPECT_EQ(host.Beeps, 4);
    EXPECT_EQ(host.ElapsedMilliseconds(), 2000u);
  }

  ScratchDir node;
};

TEST(ConfigWordTest, GivesTheNthSpaceSeparatedWordInUpperCase) {
  struct Case {
    std::string line;
    int n;
    std::string word;
  };
  const Case cases[] = {
      {"PORT3 03e8 15", 1, "PORT3"},
      {"PORT3 03e8 15", 2, "03E8"},
      {"PORT3 03e8 15", 3, "15"},
      {"   lockbaud    38400   junk ", 1, "LOCKBAUD"},
      {"   lockbaud    38400   junk ", 2, "38400"},
      {"   lockbaud    38400   junk ", 3, "JUNK"},
      {"COLOR", 2, ""},
      {"PORT1 3f8", 3, ""},
      {"", 1, ""},
      {"     ", 1, ""},
      {"BBSTYPE\tDOORSYS", 1, "BBSTYPE\tDOORSYS"},  // a tab is part of the word
      {"A " + std::string(100, 'b'), 2, std::string(80, 'B')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigWord(c.line, c.n), c.word) << '"' << c.line << "\" " << c.n;
  }
}

TEST(ConfigRestTest, GivesTheLineAfterItsFirstWordTrimmedWithCaseKept) {
  struct Case {
    std::string line, rest;
  };
  const Case cases[] = {
      {"BBSNAME The Copper Kettle", "The Copper Kettle"},
      {"BBSNAME     My  Own   Board   ", "My  Own   Board"},
      {"  SYSOPFIRST  Jo ", "Jo"},
      {"SYSOPFIRST", ""},
      {"SYSOPFIRST     ", ""},
      {"", ""},
      {"PAUSECODE " + std::string(100, 'p'), std::string(80, 'p')},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigRest(c.line), c.rest) << '"' << c.line << '"';
}

// A node check hears from each line what the reader made of it.
TEST_F(NodeConfigTest, EachLineSaysWhatItDid) {
  const struct {
    const char* Line;
    ConfigLineKind Kind;
  } kCases[] = {
      {"; a comment", ConfigLineKind::kSkipped},
      {"x;y", ConfigLineKind::kSkipped},
      {"   ", ConfigLineKind::kSkipped},
      {"BBSTYPE doorsys", ConfigLineKind::kApplied},
      {"color1", ConfigLineKind::kApplied},
      {"PORT4 2E8 3", ConfigLineKind::kApplied},
      {"SYSOPFRIST Brant", ConfigLineKind::kUnknown},
      {"PORT5 2E8 3", ConfigLineKind::kUnknown},
      {"BBSTYPE WILDCAT", ConfigLineKind::kInvalid},
      {"BBSTYPE", ConfigLineKind::kInvalid},
      {"STATUS maybe", ConfigLineKind::kInvalid},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(ApplyConfigLine(c.Line), c.Kind);
  }
}

TEST_F(NodeConfigTest, AFileWithoutKeywordsLeavesEveryDefault) {
  EXPECT_EQ(ReadConfig("; only a comment\r\n\r\n   \r\n"), 0);
  EXPECT_EQ(CurrentConfigFields(), StartupConfigFields());
  EXPECT_EQ(host.ScreenText(), "");
}

struct KeywordCase {
  const char* name;
  std::string contents;
  std::function<void(ConfigFields&)> change;  // what the file changes from the defaults

  friend void PrintTo(const KeywordCase& c, std::ostream* out) { *out << ReadableText(c.contents); }
};

class KeywordTest : public NodeConfigTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordTest, ChangesItsFieldAndNoOther) {
  const KeywordCase& c = GetParam();
  EXPECT_EQ(ReadConfig(c.contents), 0);
  ConfigFields expected = StartupConfigFields();
  c.change(expected);
  EXPECT_EQ(CurrentConfigFields(), expected);
  EXPECT_EQ(host.ScreenText(), "");
  EXPECT_EQ(host.Beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, KeywordTest,
    ::testing::Values(
        KeywordCase{"SysopFirst", "SYSOPFIRST  John  Q \r\n",
                    [](ConfigFields& f) { f.SysopFirstName = "John  Q"; }},
        KeywordCase{"SysopFirstEmpty", "SYSOPFIRST\r\n",
                    [](ConfigFields& f) { f.SysopFirstName = ""; }},
        KeywordCase{"SysopFirstCut", "sysopfirst " + std::string(40, 'f') + "\r\n",
                    [](ConfigFields& f) { f.SysopFirstName = std::string(30, 'f'); }},
        KeywordCase{"SysopLast", "SysopLast de la Cruz\r\n",
                    [](ConfigFields& f) { f.SysopLastName = "de la Cruz"; }},
        KeywordCase{"BbsName", "BBSNAME     The  Tin   Kettle   \r\n",
                    [](ConfigFields& f) { f.BbsName = "The  Tin   Kettle"; }},
        KeywordCase{"BbsNameCut", "BBSNAME " + std::string(100, 'n') + "\r\n",
                    [](ConfigFields& f) { f.BbsName = std::string(70, 'n'); }},
        KeywordCase{"PauseCodeCutAt80", "PAUSECODE " + std::string(100, 'c') + "\r\n",
                    [](ConfigFields& f) { f.PauseCode = std::string(80, 'c'); }},
        KeywordCase{"BbsTypeLowerCase", "BBSTYPE doorsys\r\n",
                    [](ConfigFields& f) { f.BbsType = kBbsDoorSys; }},
        KeywordCase{"StatusOff", "STATUS off\r\n",
                    [](ConfigFields& f) { f.StatusLineEnabled = false; }},
        KeywordCase{"StatusOffThenOn", "STATUS OFF\r\nstatus On\r\n", [](ConfigFields&) {}},
        KeywordCase{"RipOff", "Rip off\r\n", [](ConfigFields& f) { f.RipQueryOff = true; }},
        KeywordCase{"RipOffThenOn", "RIP OFF\r\nRIP ON\r\n", [](ConfigFields&) {}},
        KeywordCase{"Fossil", "FOSSIL\r\n", [](ConfigFields& f) { f.UseFossil = true; }},
        KeywordCase{"XFossil", "xfossil\r\n", [](ConfigFields& f) { f.UseFossil = true; }},
        KeywordCase{"LockBaud", "LockBaud 38400\r\n",
                    [](ConfigFields& f) { f.LockedBaud = 38400; }},
        KeywordCase{"LockBaudWordsAfterIgnored", "LOCKBAUD 19200 57600 more\r\n",
                    [](ConfigFields& f) { f.LockedBaud = 19200; }},
        KeywordCase{"LockBaudBadNumber", "LOCKBAUD 38400x\r\n", [](ConfigFields&) {}},
        KeywordCase{"LockBaudOverflow", "LOCKBAUD 99999999999\r\n", [](ConfigFields&) {}},
        KeywordCase{"Port3", "PORT3 03E8 15\r\n",
                    [](ConfigFields& f) {
                      f.PortBase[2] = 0x3E8;
                      f.PortIrq[2] = 15;
                    }},
        KeywordCase{"Port2LowerCaseHex", "port2 2f8 5\r\n",
                    [](ConfigFields& f) {
                      f.PortBase[1] = 0x2F8;
                      f.PortIrq[1] = 5;
                    }},
        KeywordCase{"Port2OwnDollarIsNoNumber", "PORT2 $2F8 5\r\n",
                    [](ConfigFields& f) {
                      f.PortBase[1] = 0;
                      f.PortIrq[1] = 5;
                    }},
        KeywordCase{"Port1WidthsKept", "PORT1 12345 300\r\n",
                    [](ConfigFields& f) {
                      f.PortBase[0] = 0x2345;
                      f.PortIrq[0] = 44;
                    }},
        KeywordCase{"Port4WithoutValues", "PORT4\r\n",
                    [](ConfigFields& f) {
                      f.PortBase[3] = 0;
                      f.PortIrq[3] = 0;
                    }},
        KeywordCase{"PortsOutsideOneToFourIgnored", "PORT0 100 1\r\nPORT5 100 1\r\nPORT 100 1\r\n",
                    [](ConfigFields&) {}},
        KeywordCase{"StatusColours", "STATFORE 14\r\nSTATBACK 4\r\n",
                    [](ConfigFields& f) {
                      f.StatusForeground = 14;
                      f.StatusBackground = 4;
                    }},
        KeywordCase{"StatForeKeepsEightBits", "STATFORE 300\r\n",
                    [](ConfigFields& f) { f.StatusForeground = 44; }},
        KeywordCase{"MaxTime", "MAXTIME 60\r\n", [](ConfigFields& f) { f.MaxMinutes = 60; }},
        KeywordCase{"MaxTimeKeepsSixteenBits", "MAXTIME 70000\r\n",
                    [](ConfigFields& f) { f.MaxMinutes = 70000 - 65536; }},
        KeywordCase{"MaxTimeBad", "MAXTIME sixty\r\n", [](ConfigFields& f) { f.MaxMinutes = 0; }},
        KeywordCase{"Mono", "MONO\r\n", [](ConfigFields& f) { f.LocalColor = false; }},
        KeywordCase{"MonoThenColor", "MONO\r\nCOLOR\r\n", [](ConfigFields&) {}},
        KeywordCase{"Color1IsNotColor", "MONO\r\nCOLOR1\r\n",
                    [](ConfigFields& f) {
                      f.LocalColor = false;
                      f.DorinfoColor1 = true;
                    }},
        KeywordCase{"ComPort", "COMPORT 2\r\n", [](ConfigFields& f) { f.ComPort = 2; }},
        KeywordCase{"LaterLineWins", "COMPORT 2\r\nCOMPORT 3\r\n",
                    [](ConfigFields& f) { f.ComPort = 3; }},
        KeywordCase{"LeadingSpacesAndBareLineFeeds", "   COMPORT   4  \nMAXTIME 5\n",
                    [](ConfigFields& f) {
                      f.ComPort = 4;
                      f.MaxMinutes = 5;
                    }},
        KeywordCase{"UnknownKeywordsIgnored", "COLOUR\r\nBBSTYPE\tDOORSYS\r\nCOMPORT2\r\n",
                    [](ConfigFields&) {}},
        KeywordCase{"CommentsAndBlanks",
                    ";COMPORT 2\r\n  \r\n ;x\r\nx;y\r\n\r\nCOMPORT 3 ; a remark\r\n",
                    [](ConfigFields& f) { f.ComPort = 3; }},
        KeywordCase{"EndMarkEndsTheFile", "COMPORT 2\r\n\x1A" "COMPORT 3\r\n",
                    [](ConfigFields& f) { f.ComPort = 2; }},
        KeywordCase{"OnlyTheFirst255CharactersOfALineCount",
                    std::string(250, ' ') + "COMPORT 3\r\nBBSNAME " + std::string(300, 'b'),
                    [](ConfigFields& f) { f.BbsName = std::string(70, 'b'); }},
        KeywordCase{"BinaryBytes",
                    std::string("COMPORT \0\xFF\r\nSYSOPLAST \x01\x02\xFE\r\n\xFF\xFE\r\n", 31),
                    [](ConfigFields& f) { f.SysopLastName = "\x01\x02\xFE"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeConfigTest, EveryBbsTypeKeywordGivesItsNumber) {
  const std::pair<const char*, int> types[] = {
      {"LOCAL", 1},    {"Quick", 3},     {"PCB12", 4},    {"wwiv", 5},    {"PCB15", 6},
      {"RBBS", 7},     {"PHOENIX", 8},   {"CallInfo", 9}, {"PCB14", 10},  {"WC30", 11},
      {"DOORSYS", 11}, {"SPITFIRE", 12}, {"2am", 13},     {"TRIBBS", 14},
  };
  for (const auto& [word, number] : types) {
    StartRun();
    EXPECT_EQ(ReadConfig("BBSTYPE QUICK\r\nBBSTYPE " + std::string(word) + " extra\r\n"), 0);
    EXPECT_EQ(Door.BbsType, number) << word;
    EXPECT_EQ(host.Beeps, 0) << word;
  }
}

TEST_F(NodeConfigTest, InvalidValuesStopTheDoorAfterTheLinesBefore) {
  const char* lines[] = {"BBSTYPE WILDCAT", "BBSTYPE",    "BBSTYPE 11", "STATUS",
                         "STATUS maybe",    "STATUS ONN", "RIP",        "RIP NO"};
  for (const char* line : lines) {
    StartRun();
    host.Beeps = 0;
    host.SetClock(1995, 3, 7, 12, 0, 0);
    CrtInit();
    ClrScr();
    EXPECT_EQ(
        ReadConfig("COMPORT 2\r\nBBSTYPE DOORSYS\r\n" + std::string(line) + "\r\nMAXTIME 5\r\n",
                   {"/L"}),
        0)
        << line;
    ExpectError("Invalid parameter");
    EXPECT_EQ(Door.ComPort, 2) << line;
    EXPECT_EQ(Door.MaxMinutes, 999) << line;       // nothing after the error runs
    EXPECT_EQ(Door.BbsType, kBbsDoorSys) << line;  // /L is never applied
    EXPECT_TRUE(Door.ForceLocal) << line;
  }
}

TEST_F(NodeConfigTest, TheErrorEndsTheProgramThroughItsExitProcedures) {
  static bool exit_procedure_ran;
  exit_procedure_ran = false;
  node.WriteFile("VEK.CTL", "BBSTYPE WILDCAT\r\n");
  const int code = Run([] {
    Program().ExitProc = [] { exit_procedure_ran = true; };
    ReadNodeConfig(kConfigName);
    Program().ExitCode = 99;  // never reached
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(exit_procedure_ran);
  EXPECT_FALSE(Program().ErrorAddrSet);
}

TEST_F(NodeConfigTest, MissingFileShowsTheRebuiltNameAndEndsWithCodeZero) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "ERROR: Configuration file, VEK.CTL, is missing!"},
      {{"/M2"}, "ERROR: Configuration file, VEK2.CTL, is missing!"},
      {{"/m123"}, "ERROR: Configuration file, VEK12.CTL, is missing!"},
  };
  for (const auto& [arguments, text] : cases) {
    StartRun();
    host.Beeps = 0;
    host.SetClock(1995, 3, 7, 12, 0, 0);
    CrtInit();
    ClrScr();
    EXPECT_EQ(ReadExisting(arguments), 0);
    EXPECT_EQ(host.ScreenText(), text);
    EXPECT_EQ(host.Beeps, 4);
    EXPECT_EQ(host.ElapsedMilliseconds(), 2000u);
    EXPECT_EQ(CurrentConfigFields().MaxMinutes, 999);  // defaults stored, no line applied
  }
}

TEST_F(NodeConfigTest, NodeSuffixPicksTheFileAndMarlixIsTheFallback) {
  node.WriteFile("VEK.CTL", "COMPORT 1\r\n");
  node.WriteFile("vek12.ctl", "COMPORT 2\r\n");  // found whatever its case
  EXPECT_EQ(ReadExisting({"/m12"}), 0);
  EXPECT_EQ(Door.ComPort, 2);
  StartRun();
  EXPECT_EQ(ReadExisting({"/M123"}), 0);
  EXPECT_EQ(Door.ComPort, 2);
  StartRun();
  EXPECT_EQ(ReadExisting(), 0);
  EXPECT_EQ(Door.ComPort, 1);

  // A node's own file missing: marlix.ctl, not VEK.CTL, without a word.
  node.WriteFile("MARLIX.CTL", "COMPORT 4\r\n");
  StartRun();
  CrtInit();
  EXPECT_EQ(ReadExisting({"/M3"}), 0);
  EXPECT_EQ(Door.ComPort, 4);
  EXPECT_EQ(host.ScreenText(), "");
  EXPECT_EQ(host.Beeps, 0);
}

TEST_F(NodeConfigTest, ConfigFileNameInsertsTheSuffixBeforeTheExtension) {
  struct Case {
    std::string suffix, name, rebuilt;
  };
  const Case cases[] = {
      {"", "VEK.CTL", "VEK.CTL"},
      {"2", "VEK.CTL", "VEK2.CTL"},
      {"12", "VEK.CTL", "VEK12.CTL"},
      {"7", "VEK", "VEK7"},
      {"7", "C:\\DOORS.D\\VEK", "C:\\DOORS.D\\VEK7"},
      {"7", "C:\\DOORS.D\\VEK.CTL", "C:\\DOORS.D\\VEK7.CTL"},  // the last full stop counts
      {"7", "NODE\\VEK.CTL", "NODE\\VEK7.CTL"},
      {"7", "A:VEK.CTL", "A:VEK7.CTL"},
      {"7", std::string(90, 'x') + ".CTL", std::string(79, 'x') + "7"},  // cut first
  };
  for (const Case& c : cases) {
    Door.ConfigNodeSuffix = c.suffix;
    EXPECT_EQ(ConfigFileName(c.name), c.rebuilt) << c.name;
  }
}

TEST_F(NodeConfigTest, FileKeywordsWinOverSwitchesAndSlashLOverBbsType) {
  EXPECT_EQ(
      ReadConfig("COMPORT 2\r\nLOCKBAUD 38400\r\nBBSTYPE DOORSYS\r\n", {"/C3", "/B9600", "/N4"}),
      0);
  EXPECT_EQ(Door.ComPort, 2);
  EXPECT_EQ(Door.LockedBaud, 38400);
  EXPECT_EQ(Door.NodeNumber, 4);
  EXPECT_EQ(Door.BbsType, kBbsDoorSys);

  StartRun();
  EXPECT_EQ(ReadConfig("BBSTYPE DOORSYS\r\n", {"/C3", "/B9600", "/l"}), 0);
  EXPECT_EQ(Door.ComPort, 3);
  EXPECT_EQ(Door.LockedBaud, 9600);
  EXPECT_EQ(Door.BbsType, kBbsLocal);
}

TEST_F(NodeConfigTest, DefaultsAreStoredAgainBeforeTheFile) {
  ASSERT_EQ(ReadConfig(""), 0);
  Door.SysopFirstName = "X";
  Door.MaxMinutes = 5;
  Door.UseFossil = true;
  Door.LocalColor = false;
  ASSERT_EQ(ReadExisting(), 0);
  EXPECT_EQ(CurrentConfigFields(), StartupConfigFields());
}

// With a caller's wire given, a configuration that leaves the door local would log on at a
// console nobody watches while the caller waits: a set-up error naming the file (and the line
// that said LOCAL). /L is the sysop's own wish and stays local; a drop-file type is served.
struct LocalWithWireCase {
  const char* what;
  const char* file_name;
  std::string contents;
  std::vector<std::string> arguments;
  std::string error;  // empty: read without an error
  friend void PrintTo(const LocalWithWireCase& c, std::ostream* out) { *out << c.what; }
};

class LocalWithWireTest : public NodeConfigTest,
                          public ::testing::WithParamInterface<LocalWithWireCase> {};

TEST_P(LocalWithWireTest, ALocalConfigurationWithACallersWireIsASetUpError) {
  const LocalWithWireCase& c = GetParam();
  host.SetWireGiven(1, true);
  node.WriteFile(c.file_name, c.contents);
  EXPECT_EQ(ReadExisting(c.arguments), 0);
  if (c.error.empty()) {
    EXPECT_EQ(host.ScreenText(), "");
  } else {
    ExpectError(c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LocalWithWireTest,
    ::testing::Values(
        LocalWithWireCase{"EmptyFile",
                          "VEK.CTL",
                          "",
                          {},
                          "VEK.CTL has no BBSTYPE line, and a caller's wire was given"},
        LocalWithWireCase{"NoBbsTypeLine",
                          "VEK.CTL",
                          "; node 1\r\nBBSNAME Harbour\r\n",
                          {},
                          "VEK.CTL has no BBSTYPE line, and a caller's wire was given"},
        LocalWithWireCase{"BbsTypeLocal",
                          "VEK.CTL",
                          "; node 1\r\n\r\nbbstype local\r\n",
                          {},
                          "VEK.CTL line 3: BBSTYPE LOCAL, and a caller's wire was given"},
        LocalWithWireCase{
            "TheLastBbsTypeCounts", "VEK.CTL", "BBSTYPE LOCAL\r\nBBSTYPE DOOR32\r\n", {}, ""},
        LocalWithWireCase{"TheFallbackFileIsNamed",
                          "marlix.ctl",
                          "BBSNAME x\r\n",
                          {},
                          "marlix.ctl has no BBSTYPE line, and a caller's wire was given"},
        LocalWithWireCase{"SlashLWins", "VEK.CTL", "", {"/L"}, ""}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace vek
