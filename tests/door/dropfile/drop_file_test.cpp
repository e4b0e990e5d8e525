#include "door/dropfile/drop_file.h"

#include <filesystem>
#include <ostream>
#include <string>

#include "door/setup/command_line.h"
#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

TEST_F(DropFileTest, ATypeWithoutReaderReadsNoFileButStillNormalises) {
  for (const uint8_t type : {0, 2, 15, 255}) {
    StartRun();
    StoreConfigDefaults();
    Door.UserFirstName = "jo";
    Door.UserLastName = "McKay";
    Door.ComPort = 3;
    Door.BaudRate = 2400;
    Door.DisplayMode = kDisplayRip;
    Door.SecurityLevel = 20;
    Door.TimeAllowed = 30;
    Door.NodeNumber = 0;
    EXPECT_EQ(ReadAs(type), 0);
    EXPECT_EQ(CurrentCaller(), (Caller{.First = "JO",
                                       .Last = "MCKAY",
                                       .ComPort = 3,
                                       .DisplayMode = kDisplayRip,
                                       .SecurityLevel = 20,
                                       .TimeAllowed = 30}))
        << int{type};
    EXPECT_EQ(Door.NodeNumber, 1);
    EXPECT_EQ(host.ScreenText(), "");
  }
}

TEST_F(DropFileTest, TimeAllowedIsCappedAtMaxMinutes) {
  struct Case {
    int16_t time_allowed;
    uint16_t max_minutes;
    int16_t kept;
  };
  const Case cases[] = {
      {500, 999, 500}, {500, 60, 60},   {1500, 999, 999},      {60, 60, 60},
      {-5, 60, -5},    {-5, 65535, -5}, {32767, 40000, 32767}, {30, 0, 0},
  };
  for (const Case& c : cases) {
    Door.TimeAllowed = c.time_allowed;
    Door.MaxMinutes = c.max_minutes;
    EXPECT_EQ(ReadAs(2), 0);
    EXPECT_EQ(Door.TimeAllowed, c.kept) << c.time_allowed << " " << c.max_minutes;
  }
}

struct MissingCase {
  uint8_t bbs_type;
  uint8_t node;
  std::string opening;  // the line a reader shows before it opens the file
  std::string error;
  friend void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.error; }
};

class MissingDropFileTest : public DropFileTest,
                            public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingDropFileTest, ShowsTheReadersErrorAndEndsWithCodeZero) {
  const MissingCase& c = GetParam();
  Door.NodeNumber = c.node;
  EXPECT_EQ(ReadAs(c.bbs_type), 0);
  const std::string error_line = "ERROR: " + c.error;
  EXPECT_EQ(host.ScreenText(), c.opening.empty() ? error_line : c.opening + "\n" + error_line);
  EXPECT_EQ(host.Beeps, 4);
  EXPECT_EQ(host.ElapsedMilliseconds(), 2000u);
  EXPECT_FALSE(Program().ErrorAddrSet);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, MissingDropFileTest,
    ::testing::Values(
        MissingCase{kBbsQuick, 1, "", "Can't open DORINFO1.DEF"},
        MissingCase{kBbsRbbs, 12, "", "Can't open DORINFO12.DEF"},
        MissingCase{kBbsRbbs, 0, "", "Can't open DORINFO0.DEF"},
        MissingCase{kBbsDoorSys, 1, "Opening \"DOOR.SYS\".", "Cannot load DOOR.SYS"},
        MissingCase{kBbsPcb12, 1, "", "Can't read system file PCBOARD.SYS"},
        MissingCase{kBbsPcb14, 1, "", "... Unable to open pcboard.sys file..."},
        MissingCase{kBbsPcb15, 1, "", "... Unable to open pcboard.sys file..."},
        MissingCase{kBbsPhoenix, 1, "Opening file \"info.bbs\"", "Error in opening \"info.bbs\""},
        MissingCase{kBbsWwiv, 1, "Opening file \"Chain.txt\"", "Error in opening \"Chain.txt\""},
        MissingCase{kBbsCallinfo, 1, "Opening file \"Callinfo.bbs\".",
                    "Error in opening \"Callinfo.bbs\""},
        MissingCase{kBbsSpitfire, 1, "Opening \"SFDOORS.DAT\".", "Cannot load SFDOORS.DAT"},
        MissingCase{kBbs2am, 1, "Opening JUMPER.DAT", "Cannot open JUMPER.DAT"},
        MissingCase{kBbsTribbs, 1, "Opening TRIBBS.SYS", "Cannot open TRIBBS.SYS"},
        MissingCase{kBbsDoor32, 1, "Opening \"DOOR32.SYS\".", "Cannot load DOOR32.SYS"}),
    [](const auto& info) {
      return "Type" + std::to_string(info.param.bbs_type) + "Node" +
             std::to_string(info.param.node);
    });

// The BBS hands the door its node directory on the command line, which arrives upper-cased.
TEST_F(DropFileTest, AnUpperCasedPathFindsLowerCaseDirectoriesAndFiles) {
  std::filesystem::create_directories(node.Path("bbs/node1"));
  node.WriteFile("bbs/node1/door.sys", NumberedLines(20, {{1, "COM2:"}, {10, "Ann Lee"}}));
  std::string record(128, ' ');
  record.replace(14, 7, "ANN LEE");
  node.WriteFile("bbs/node1/pcboard.sys", record);
  node.WriteFile("bbs/node1/dorinfo1.def", NumberedLines(8, {{4, "COM1"}, {7, "Bo"}}));
  const std::string unix_style = "/P" + node.Path("bbs/node1").string();
  const std::string dos_style = "/P" + node.Root().string() + "\\Bbs\\Node1\\";
  for (const std::string& path : {unix_style, dos_style}) {
    for (const uint8_t type : {kBbsDoorSys, kBbsPcb12, kBbsRbbs}) {
      StartRun();
      CrtInit();
      StoreConfigDefaults();
      Door.NodeNumber = 1;
      Door.BbsType = static_cast<BbsType>(type);
      EXPECT_EQ(Run(
                    [] {
                      ParseCommandLine();
                      ReadDropFile();
                    },
                    {path}),
                0);
      EXPECT_EQ(host.ScreenText().find("ERROR"), std::string::npos) << path << " " << int{type};
      EXPECT_FALSE(Door.UserFirstName.empty()) << path << " " << int{type};
    }
  }
}

// --dropfile=PATH names the file itself: neither the reader's own name nor /P counts then.
TEST_F(DropFileTest, ADropFileNamedOnTheCommandLineIsReadWhateverItsName) {
  std::filesystem::create_directories(node.Path("temp/node7"));
  const struct {
    uint8_t Type;
    std::string Contents;
  } cases[] = {
      {kBbsDoor32, NumberedLines(11, {{1, "2"}, {6, "Ann Lee"}})},
      {kBbsDoorSys, NumberedLines(20, {{1, "COM2:"}, {10, "Ann Lee"}})},
      {kBbsRbbs, NumberedLines(8, {{4, "COM1"}, {7, "Ann"}})},
      {kBbsPcb12, std::string(14, ' ') + "ANN LEE" + std::string(107, ' ')},
  };
  for (const auto& c : cases) {
    node.WriteFile("temp/node7/drop.txt", c.Contents);
    StartRun();
    CrtInit();
    StoreConfigDefaults();
    Door.NodeNumber = 1;
    Door.BbsType = static_cast<BbsType>(c.Type);
    EXPECT_EQ(Run(
                  [] {
                    ParseCommandLine();
                    ReadDropFile();
                  },
                  {"/P/nowhere", "--dropfile=" + node.Path("temp/node7/drop.txt").string()}),
              0);
    EXPECT_EQ(host.ScreenText().find("ERROR"), std::string::npos) << int{c.Type};
    EXPECT_EQ(Door.UserFirstName.str(), "ANN") << int{c.Type};
  }
}

}  // namespace
}  // namespace vek
