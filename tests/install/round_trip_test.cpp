// What the install program writes, read back by the door's own readers.
#include <string>

#include "door/app/settings.h"
#include "door/comm/port.h"
#include "door/setup/node_config.h"
#include "tests/door/setup/config_fields.h"
#include "tests/install/install_run.h"

namespace vek {
namespace {

class RoundTripTest : public InstallRunTest {
 protected:
  // A fresh run of the door's start-up reading the node configuration.
  ConfigFields DoorReadsNode(std::vector<std::string> arguments) {
    StartRun();
    CrtInit();
    EXPECT_EQ(Run(
                  [] {
                    StoreStartupValues();
                    ReadNodeConfig("VEK.CTL");
                  },
                  std::move(arguments)),
              0);
    return CurrentConfigFields();
  }
};

TEST_F(RoundTripTest, TheDoorReadsTheSixPathsAsTyped) {
  host.TypeKeys("I" +
                Lines({"C:\\DOORS\\VEK\\", "c:\\doors\\vek\\vekbbs.log", " ALLADS.ANS", "x`$",
                       "LASTAD.ANS", std::string(300, 'z')}) +
                " Q");  // a key after the notice of the data files created
  EXPECT_EQ(RunInstall(), 0);
  StartRun();
  CrtInit();
  EXPECT_EQ(Run(ReadProgramSettings), 0);
  EXPECT_EQ(ProgramSettings.ProgramPath, "C:\\DOORS\\VEK\\");
  EXPECT_EQ(ProgramSettings.LogFilePath, "c:\\doors\\vek\\vekbbs.log");
  EXPECT_EQ(ProgramSettings.AllAdsAnsiPath, " ALLADS.ANS");
  EXPECT_EQ(ProgramSettings.AllAdsAsciiPath, "x`$");
  EXPECT_EQ(ProgramSettings.LastAdAnsiPath, "LASTAD.ANS");
  EXPECT_EQ(ProgramSettings.LastAdAsciiPath, std::string(255, 'z'));
}

TEST_F(RoundTripTest, TheDoorReadsEveryLineOfANodeFile) {
  dir.WriteFile("VEKBBS.DAT", "");
  host.TypeKeys("C2\rSam\rSysop\r  The  Copper Kettle \rdoorsys\r2\rYY38400\rPORT3 03E8 15\rYYQ");
  EXPECT_EQ(RunInstall(), 0);
  ConfigFields expected = StartupConfigFields();
  expected.SysopFirstName = "Sam";
  expected.SysopLastName = "Sysop";
  expected.BbsName = "The  Copper Kettle";
  expected.BbsType = kBbsDoorSys;
  expected.ComPort = 2;
  expected.UseFossil = true;
  expected.LockedBaud = 38400;
  expected.PortBase[2] = 0x03E8;
  expected.PortIrq[2] = 15;
  expected.DorinfoColor1 = true;
  expected.LocalColor = false;
  expected.ConfigNodeSuffix = "2";
  EXPECT_EQ(DoorReadsNode({"/M2"}), expected);
  EXPECT_TRUE(PortLayer.ExtendedFossil);
}

TEST_F(RoundTripTest, EmptyAnswersGiveEmptyNamesAndTheDoorRefusesTheEmptyBbsType) {
  dir.WriteFile("VEKBBS.DAT", "");
  host.TypeKeys("CL\r\r\r\r\r\rnn\r\rnnQ");
  EXPECT_EQ(RunInstall(), 0);
  StartRun();
  CrtInit();
  // BBSTYPE with nothing after it is no type the door knows.
  EXPECT_EQ(Run([] {
              StoreStartupValues();
              ReadNodeConfig("VEK.CTL");
            }),
            0);
  EXPECT_EQ(host.ScreenText(), "ERROR: Invalid parameter");
  EXPECT_EQ(Door.SysopFirstName, "");
  EXPECT_EQ(Door.BbsName, "");
}

// A directory that held nothing: the install program's paths and node configuration alone,
// and the door stores a caller's advertisement there.
TEST_F(RoundTripTest, ANodeMadeWithTheInstallProgramAloneStoresAnAdvertisement) {
  host.TypeKeys(
      "I" + Lines({".\\", "VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC"}) +
      " " + "CL\rSam\rSysop\rHarbour\rlocal\r\rnn\r\rnn" + "Q");
  ASSERT_EQ(RunInstall(), 0);
  StartRun();
  host.ForgetKeys();
  // The sysop logs on locally and adds an advertisement.
  host.TypeKeys("\rA" + Lines({"Harbour BBS", "Ann", "555-0101", "24 hours", "33600", "hi"}) +
                "YQ");
  EXPECT_EQ(Run(ProgramBody), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(dir.ReadFile("VEKBBS.LOG"), "SAM SYSOP : Harbour BBS\r\nSAM SYSOP : Harbour BBS\r\n");
  EXPECT_NE(dir.ReadFile("ALLADS.ASC").find("Harbour BBS"), std::string::npos);
  EXPECT_NE(dir.ReadFile("LASTAD.ANS").find("Harbour BBS"), std::string::npos);
}

}  // namespace
}  // namespace vek
