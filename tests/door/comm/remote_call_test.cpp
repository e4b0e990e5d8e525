// Whole calls: the door started as a BBS starts it, with a caller on COM1.
#include <string>

#include "door/comm/port.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/setup/startup.h"
#include "host/test/caller_terminal.h"
#include "machine/interrupts.h"
#include "tests/support/comm_line.h"
#include "tests/support/door_node.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

const std::string ESC = "\x1b";

struct Driver {
  const char* name;
  const char* config;
};
void PrintTo(const Driver& d, std::ostream* os) {
  *os << d.name;
}

class RemoteCallTest : public DoorNodeTest, public ::testing::WithParamInterface<Driver> {
 protected:
  void SetUp() override {
    DoorNodeTest::SetUp();
    node.WriteFile("VEK1.CTL", std::string("BBSTYPE DOORSYS\r\n") + GetParam().config);
    node.WriteFile("DOOR.SYS", DoorSys("COM1:", "19200", "GR"));
    host.SetWire(1, &caller);
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  int RunCall() { return Run(ProgramBody, {"/M1"}); }

  CallerTerminal caller;
};

TEST_P(RemoteCallTest, CallerSeesTheMenuInColourAddsReadsAndQuits) {
  caller.TypeWhenShown("What would you like to do?", "A");
  caller.TypeWhenShown("Enter Your BBS Name", "`$Gold `!Coast\r");
  caller.TypeWhenShown("Enter Sysop's Name", "Ann\r");
  caller.TypeWhenShown("Enter Phone Number(s)", "555\r");
  caller.TypeWhenShown("Enter Hours", "24h\r");
  caller.TypeWhenShown("Enter Baud Rate(s)", "33600\r");
  caller.TypeWhenShown("Enter any other Information", "none\r");
  caller.TypeWhenShown("Is this Okay?", "Y");
  caller.TypeWhenShown("What would you like to do?", "R");
  caller.TypeWhenShown("Press any Key to Continue", "x");
  caller.TypeWhenShown("What would you like to do?", "q");
  EXPECT_EQ(RunCall(), 0);
  EXPECT_FALSE(host.Stalled);

  // The last screen the caller saw is the menu, drawn from the top after a clear.
  EXPECT_EQ(caller.Row(2), "                 **************************************************");
  EXPECT_EQ(caller.Cell(18, 2).Foreground, 12);   // light red border
  EXPECT_EQ(caller.Cell(30, 3).Foreground, 11);   // light cyan title
  EXPECT_EQ(caller.Cell(37, 4).Foreground, 3);    // cyan version
  EXPECT_EQ(caller.Cell(23, 11).Foreground, 14);  // yellow letter
  EXPECT_EQ(caller.Row(15), "                     [Q]    -    Quit");
  // What the caller stored reached the files, and its colours the ANSI listing.
  EXPECT_NE(node.ReadFile("ALLADS.ASC").find("BBS Name          : Gold Coast\r\n"),
            std::string::npos);
  EXPECT_NE(caller.Received().find(ESC + "[1;37mBBS Name          : " + ESC + "[1;33mGold " + ESC +
                                   "[1;36mCoast"),
            std::string::npos);
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"),
            "JOE CALLER : `$Gold `!Coast\r\nJOE CALLER : Gold Coast\r\n");
  EXPECT_TRUE(caller.Dtr());  // left up for the BBS
  EXPECT_TRUE(caller.Rts());
  const bool fossil = std::string(GetParam().name) == "Fossil";
  EXPECT_EQ(Interrupts.Count[0x14] > 0, fossil);  // the FOSSIL's interrupt, or the UART's ports
}

TEST_P(RemoteCallTest, CarrierLostAtAPromptEndsTheDoorWithExitCodeZero) {
  caller.TypeWhenShown("What would you like to do?", "A");
  caller.HangUpWhenShown("Enter Your BBS Name");
  EXPECT_EQ(RunCall(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_NE(host.ScreenText().find("Carrier Dropped, returning to BBS."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(node.Path("ERROR.LOG")));
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), "");
}

TEST_P(RemoteCallTest, CarrierLostDuringAListingEndsTheDoor) {
  std::string listing;
  for (int i = 0; i < 200; ++i) listing += "advertisement line " + std::to_string(i) + "\r\n";
  node.WriteFile("ALLADS.ANS", listing);
  caller.TypeWhenShown("What would you like to do?", "R");
  caller.HangUpWhenShown("advertisement line 5");
  EXPECT_EQ(RunCall(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_NE(host.ScreenText().find("Carrier Dropped, returning to BBS."), std::string::npos);
}

TEST_P(RemoteCallTest, TheLineRunsAtTheDropFilesSpeedUnlessLocked) {
  caller.TypeWhenShown("What would you like to do?", "Q");
  RunCall();
  if (std::string(GetParam().name) == "Internal") {
    EXPECT_EQ(caller.Line().BitsPerSecond, 19200u);
    EXPECT_EQ(caller.Line().DataBits, 8);
    EXPECT_EQ(caller.Line().Parity, 'N');
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RemoteCallTest,
                         ::testing::Values(Driver{"Internal", ""}, Driver{"Fossil", "FOSSIL\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The caller's line at start-up: driver, speed, the FOSSIL warning, the RIP query.

constexpr std::string_view kFossilWarning =
    "Fossil was not initialized properly! You should change to INTERNAL";

// A node set up as a BBS leaves it, whose run stops once the start-up has finished.
class CallStartTest : public DoorNodeTest {
 protected:
  void Configure(std::string_view config, std::string_view door_sys) {
    node.WriteFile("VEK1.CTL", "BBSTYPE DOORSYS\r\n" + std::string(config));
    node.WriteFile("DOOR.SYS", door_sys);
  }
  int RunStartup() {
    return Run(
        [] {
          CrtInit();
          DoorStartup("VEK.CTL");
        },
        {"/M1"});
  }
  // The local screen's rows from the first that shows `text`.
  std::vector<std::string> LocalRowsFrom(std::string_view text) const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
      if (rows.empty() && host.ScreenRowTrimmed(row).find(text) == std::string::npos) continue;
      rows.push_back(host.ScreenRowTrimmed(row));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

struct WarningCase {
  const char* Name;
  const char* Config;
  const char* Port;
  bool Warns;
};
void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.Name;
}

class FossilWarningTest : public CallStartTest,
                          public ::testing::WithParamInterface<WarningCase> {};

// No FOSSIL answers on a port with nothing wired to it; the door warns and goes on, and
// the RIP query then finds the line dead.
TEST_P(FossilWarningTest, OnlyAFossilThatDoesNotAnswerIsReported) {
  const WarningCase& c = GetParam();
  FakeWire com1;
  host.SetWire(1, &com1);
  com1.CarrierOn = false;  // so that every run ends at the RIP query
  Configure(c.Config, DoorSys(c.Port, "2400", "GR"));
  EXPECT_EQ(RunStartup(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(host.ScreenText().find(kFossilWarning) != std::string::npos, c.Warns);
  EXPECT_NE(host.ScreenText().find("Carrier Dropped, returning to BBS."), std::string::npos);
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, FossilWarningTest,
    ::testing::Values(WarningCase{"FossilWithoutAWire", "FOSSIL\r\n", "COM2:", true},
                      WarningCase{"FossilOnAWire", "FOSSIL\r\n", "COM1:", false},
                      WarningCase{"ExtendedFossilWithoutAWire", "XFOSSIL\r\n", "COM2:", false},
                      WarningCase{"InternalWithoutAWire", "", "COM2:", false},
                      WarningCase{"InternalOnAPortItLacks", "", "COM9:", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CallStartTest, TheFossilWarningPausesAndTheDoorCarriesOn) {
  Configure("FOSSIL\r\n", DoorSys("COM2:", "2400", "GR"));
  EXPECT_EQ(RunStartup(), 0);
  EXPECT_FALSE(host.Stalled);
  const std::vector<std::string> expected = {std::string(kFossilWarning),
                                             "communications routines.", "",
                                             "Carrier Dropped, returning to BBS."};
  EXPECT_EQ(LocalRowsFrom(kFossilWarning), expected);
  // The row before the warning is the empty line written in front of it.
  for (int row = 2; row <= 25; ++row) {
    if (host.ScreenRowTrimmed(row) != kFossilWarning) continue;
    EXPECT_EQ(host.ScreenRowTrimmed(row - 1), "");
    EXPECT_NE(host.ScreenRowTrimmed(row - 2), "");
  }
  EXPECT_EQ(host.ElapsedMilliseconds(), 1500u);  // the pause, on the virtual clock
}

struct SpeedCase {
  const char* Name;
  const char* Config;
  const char* DropSpeed;
  uint32_t LineSpeed;  // 0: the door sets none
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << c.Name;
}

class LineSpeedTest : public CallStartTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(LineSpeedTest, LockedSpeedWinsOverTheDropFile) {
  const SpeedCase& c = GetParam();
  CallerTerminal caller;
  host.SetWire(1, &caller);
  Configure(c.Config, DoorSys("COM1:", c.DropSpeed, "GR"));
  EXPECT_EQ(RunStartup(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(caller.Line().BitsPerSecond, c.LineSpeed);
  if (c.LineSpeed != 0) {
    EXPECT_EQ(caller.Line().DataBits, 8);
    EXPECT_EQ(caller.Line().Parity, 'N');
    EXPECT_EQ(caller.Line().StopBits, 1);
  }
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, LineSpeedTest,
    ::testing::Values(SpeedCase{"InternalLocked", "LOCKBAUD 38400\r\n", "2400", 38400},
                      SpeedCase{"InternalDropFile", "", "2400", 2400},
                      SpeedCase{"FossilLocked", "FOSSIL\r\nLOCKBAUD 38400\r\n", "2400", 38400},
                      SpeedCase{"FossilDropFile", "FOSSIL\r\n", "2400", 2400},
                      SpeedCase{"ExtendedFossilSetsNone", "XFOSSIL\r\nLOCKBAUD 38400\r\n", "2400",
                                0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The caller's modem holds clear-to-send off: the door waits at its first byte for as long
// as the carrier holds, and ends with exit code 0 when it drops.
TEST_F(CallStartTest, ClearToSendOffHoldsTheDoorUntilTheCarrierDrops) {
  FakeWire line;
  line.CtsOn = false;
  line.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls == 50000) w.CarrierOn = false;
  };
  host.SetWire(1, &line);
  Configure("", DoorSys("COM1:", "2400", "GR"));
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_GE(line.ReceiveCalls, 50000);
  EXPECT_EQ(line.Sent, "");
  EXPECT_FALSE(std::filesystem::exists(node.Path("ERROR.LOG")));
  host.SetWire(1, nullptr);
}

struct OddLineCase {
  const char* Name;
  const char* Config;
  const char* Port;
  const char* Speed;
};
void PrintTo(const OddLineCase& c, std::ostream* os) {
  *os << c.Name;
}

class OddLineTest : public CallStartTest, public ::testing::WithParamInterface<OddLineCase> {};

// Settings no BBS should write: the door neither crashes nor hangs once the caller is gone.
TEST_P(OddLineTest, EndsWhenTheCallerHangsUp) {
  const OddLineCase& c = GetParam();
  FakeWire line;
  line.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls == 2000) w.CarrierOn = false;
  };
  host.SetWire(1, &line);
  Configure(c.Config, DoorSys(c.Port, c.Speed, "GR"));
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_NE(host.ScreenText().find("Carrier Dropped, returning to BBS."), std::string::npos);
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OddLineTest,
    ::testing::Values(OddLineCase{"IrqTheBusLacks", "PORT1 3F8 200\r\n", "COM1:", "2400"},
                      OddLineCase{"PortNine", "", "COM9:", "2400"},
                      OddLineCase{"FossilPortNine", "FOSSIL\r\n", "COM9:", "2400"},
                      OddLineCase{"NegativeSpeed", "", "COM1:", "-300"},
                      OddLineCase{"HugeSpeed", "FOSSIL\r\n", "COM1:", "4000000000"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A wire that counts every use the machine makes of it.
class WatchedWire final : public ComWire {
 public:
  size_t Receive(uint8_t*, size_t) override { return Use(0); }
  size_t Transmit(const uint8_t*, size_t count) override { return Use(count); }
  bool TransmitEmpty() override { return Use(1) != 0; }
  void PurgeTransmit() override { Use(0); }
  void PurgeReceive() override { Use(0); }
  bool Carrier() override { return Use(1) != 0; }
  bool ClearToSend() override { return Use(1) != 0; }
  void SetLine(uint32_t, uint8_t, char, uint8_t) override { Use(0); }
  void SetModemControl(bool, bool) override { Use(0); }
  int Uses = 0;

 private:
  size_t Use(size_t result) {
    ++Uses;
    return result;
  }
};

struct LocalCase {
  const char* Name;
  const char* Config;
  const char* DoorSysPort;
  std::vector<std::string> Arguments;
};
void PrintTo(const LocalCase& c, std::ostream* os) {
  *os << c.Name;
}

class LocalRunTest : public CallStartTest, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(LocalRunTest, TouchesNoPort) {
  const LocalCase& c = GetParam();
  WatchedWire wires[4];
  for (int port = 1; port <= 4; ++port) host.SetWire(port, &wires[port - 1]);
  Configure(c.Config, DoorSys(c.DoorSysPort, "2400", "GR"));
  TypeAfterLogOn("Q");
  EXPECT_EQ(Run(ProgramBody, c.Arguments), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_TRUE(Door.LocalMode);
  EXPECT_NE(host.ScreenText().find("Normal Termination"), std::string::npos);
  EXPECT_EQ(Interrupts.Count[0x14], 0u);
  for (const WatchedWire& wire : wires) EXPECT_EQ(wire.Uses, 0);
  EXPECT_EQ(host.ScreenText().find("Checking for RIP"), std::string::npos);
  for (int port = 1; port <= 4; ++port) host.SetWire(port, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LocalRunTest,
    ::testing::Values(LocalCase{"SlashLInternal", "", "COM1:", {"/M1", "/L"}},
                      LocalCase{"SlashLFossil", "FOSSIL\r\n", "COM1:", {"/M1", "/L"}},
                      LocalCase{"DropFilePortZero", "FOSSIL\r\n", "COM0:", {"/M1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CallStartTest, LocalConsoleSendsNothingYetFollowsTheColours) {
  WatchedWire wires[4];
  for (int port = 1; port <= 4; ++port) host.SetWire(port, &wires[port - 1]);
  Run([&] {
    StartLocalConsole();
    UseDefaultPortTable();  // as the start-up does, local or not
    ConsoleWrite("a");
    ConsoleWriteLine("b");
    ConsoleWriteChar('c');
    ConsoleClearToEol();
    ConsoleGotoXY(5, 12);
    ConsoleClearScreen();
    ConsoleSetForeground(14);
    ConsoleSetBackground(1);
    EXPECT_EQ(Door.CurrentForeground, 14);
    EXPECT_EQ(Door.CurrentBackground, 1);
    ConsoleSetColor(20, 4);
    EXPECT_EQ(Door.CurrentForeground, 20);
    EXPECT_EQ(Door.CurrentBackground, 4);
  });
  EXPECT_EQ(Interrupts.Count[0x14], 0u);
  for (const WatchedWire& wire : wires) EXPECT_EQ(wire.Uses, 0);
  for (int port = 1; port <= 4; ++port) host.SetWire(port, nullptr);
}

// --- The RIP query.

struct RipCase {
  const char* Name;
  const char* Graphics;  // DOOR.SYS line 20
  std::string Answer;    // typed by the caller's terminal once it has the query
  std::string Late;      // typed once the door has finished listening
  uint8_t DisplayMode;
  std::string LaterInput;  // what the door reads next
};
void PrintTo(const RipCase& c, std::ostream* os) {
  *os << c.Name;
}

class RipQueryTest : public CallStartTest,
                     public ::testing::WithParamInterface<std::tuple<Driver, RipCase>> {};

TEST_P(RipQueryTest, AnswerDecidesTheDisplayModeAndTheRestStaysForInput) {
  // Named, not bound: clang 14 cannot capture structured bindings.
  const auto& driver = std::get<0>(GetParam());
  const auto& c = std::get<1>(GetParam());
  FakeWire terminal;
  bool answered = false, late = false;
  terminal.OnReceive = [&](FakeWire& w) {
    if (!answered && w.Sent.find("\x1b[!") != std::string::npos) {
      answered = true;
      w.Type(c.Answer);
    }
    if (!late && w.Sent.find("\x1b[!\r\n") != std::string::npos) {
      late = true;
      w.Type(c.Late);
    }
  };
  host.SetWire(1, &terminal);
  Configure(driver.config, DoorSys("COM1:", "19200", c.Graphics));
  std::string input;
  uint8_t mode = 0;
  const size_t wanted = c.LaterInput.size();
  const int code = Run(
      [&] {
        CrtInit();
        DoorStartup("VEK.CTL");
        mode = Door.DisplayMode;
        while (input.size() < wanted) input.push_back(ConsoleReadKey());
        for (int turn = 0; turn < 50; ++turn) {
          Tick();
          if (CommCharAvailable()) input.push_back(CommReceiveChar());
        }
      },
      {"/M1"});
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(mode, c.DisplayMode);
  EXPECT_EQ(input, c.LaterInput);
  const bool queried = c.DisplayMode != kDisplayRip || !c.Answer.empty();
  EXPECT_EQ(terminal.Sent.find("\x1b[0;30m\r\n\x1b[!\r\n") != std::string::npos, queried);
  EXPECT_EQ(host.ScreenText().find("Checking for RIP") != std::string::npos, queried);
  EXPECT_EQ(host.ScreenText().find("Rip Detected") != std::string::npos,
            queried && c.DisplayMode == kDisplayRip);
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RipQueryTest,
    ::testing::Combine(
        ::testing::Values(Driver{"Internal", ""}, Driver{"Fossil", "FOSSIL\r\n"}),
        ::testing::Values(
            // Fourteen characters make the answer; one more is thrown away after it.
            RipCase{"RipTerminal", "GR", "RIPSCRIP015400!ab", "", kDisplayRip, "ab"},
            // What comes after the listening is not the answer's: nothing is thrown away.
            RipCase{"ShortRipAnswer", "GR", "RIP", "xy", kDisplayRip, "xy"},
            RipCase{"OtherAnswer", "GR", "ANSI terminal, no RIP", "", kDisplayAnsi, " no RIP"},
            RipCase{"RipNotFirst", "GR", "xRIPSCRIP01540", "", kDisplayAnsi, ""},
            RipCase{"NoAnswer", "GR", "", "later", kDisplayAnsi, "later"},
            RipCase{"PlainCallerNoAnswer", "", "", "", kDisplayPlain, ""},
            // A drop file that says RIP is believed: no query.
            RipCase{"DropFileSaysRip", "RIP", "", "", kDisplayRip, ""})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).Name;
    });

// RIP OFF in the node's file or --no-rip on its command line: a RIP terminal is never asked,
// and the start-up goes straight on to the first screen.
struct RipOffCase {
  const char* Name;
  const char* Config;
  std::vector<std::string> Arguments;
  bool Queried;
};
void PrintTo(const RipOffCase& c, std::ostream* os) {
  *os << c.Name;
}

class RipOffTest : public CallStartTest,
                   public ::testing::WithParamInterface<std::tuple<Driver, RipOffCase>> {};

TEST_P(RipOffTest, NoQueryIsSentAndNoTimeIsSpentOnIt) {
  const auto& driver = std::get<0>(GetParam());
  const auto& c = std::get<1>(GetParam());
  FakeWire terminal;
  bool answered = false;
  terminal.OnReceive = [&](FakeWire& w) {
    if (!answered && w.Sent.find("\x1b[!") != std::string::npos) {
      answered = true;
      w.Type("RIPSCRIP015400");
    }
  };
  host.SetWire(1, &terminal);
  Configure(std::string(driver.config) + c.Config, DoorSys("COM1:", "19200", "GR"));
  uint64_t started_after = 0;
  const int code = Run(
      [&] {
        CrtInit();
        DoorStartup("VEK.CTL");
        started_after = host.ElapsedMilliseconds();
      },
      c.Arguments);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(terminal.Sent.find("\x1b[!") != std::string::npos, c.Queried);
  EXPECT_EQ(terminal.Sent.find("\x1b[0;30m") != std::string::npos, c.Queried);
  EXPECT_EQ(host.ScreenText().find("Checking for RIP") != std::string::npos, c.Queried);
  EXPECT_EQ(Door.DisplayMode, c.Queried ? kDisplayRip : kDisplayAnsi);
  if (c.Queried) {
    EXPECT_GE(started_after, 222u);  // the query's pause at least
  } else {
    // Only the time slice given back after the multitasker's line.
    EXPECT_EQ(started_after, uint64_t{TestHost::kIdleMilliseconds});
    EXPECT_EQ(host.IdleCalls, 1u);
  }
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RipOffTest,
    ::testing::Combine(
        ::testing::Values(Driver{"Internal", ""}, Driver{"Fossil", "FOSSIL\r\n"}),
        ::testing::Values(RipOffCase{"Default", "", {"/M1"}, true},
                          RipOffCase{"KeywordOff", "RIP OFF\r\n", {"/M1"}, false},
                          RipOffCase{"KeywordLowerCase", "rip off\r\n", {"/M1"}, false},
                          RipOffCase{"KeywordOn", "RIP ON\r\n", {"/M1"}, true},
                          RipOffCase{"NoRipSwitch", "", {"/M1", "--no-rip"}, false},
                          // The file wins over the command line, as for every keyword.
                          RipOffCase{"FileOnOverSwitch", "RIP ON\r\n", {"--no-rip", "/M1"}, true},
                          RipOffCase{"LaterLineWins", "RIP OFF\r\nRIP ON\r\n", {"/M1"}, true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).Name;
    });

// --- Colours on the caller's line, as sent and as the caller's terminal shows them.

struct ColourCase {
  const char* Name;
  uint8_t StartForeground, StartBackground;
  void (*Change)();
  std::string Sent;
  uint8_t Foreground, Background;  // of the next character on the caller's screen
  bool Blink;
};
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.Name;
}

class CallerColourTest : public DoorRunTest,
                         public ::testing::WithParamInterface<std::tuple<DriverKind, ColourCase>> {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    host.SetWire(1, &caller);
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  // The console of a remote caller on COM1, as the start-up leaves it.
  void StartRemoteConsole(DriverKind driver) {
    StartLocalConsole();
    Door.LocalMode = false;
    vek::OpenCallersLine(driver, 19200);
  }

  CallerTerminal caller;
};

TEST_P(CallerColourTest, SendsTheShortestSequenceAndTheCallerSeesTheColour) {
  // Named, not bound: clang 14 cannot capture structured bindings.
  const auto& driver = std::get<0>(GetParam());
  const auto& c = std::get<1>(GetParam());
  Run([&] {
    StartRemoteConsole(driver);
    ConsoleSetColor(c.StartForeground, c.StartBackground);
    ConsoleWrite("a");
    CommDrainOutput();
    caller.ForgetReceived();
    c.Change();
    ConsoleWrite("b");
    CommDrainOutput();
  });
  EXPECT_EQ(caller.Received(), c.Sent + "b");
  const CallerCell before = caller.Cell(1, 1);
  EXPECT_EQ(before.Foreground, c.StartForeground & 15);
  EXPECT_EQ(before.Background, c.StartBackground);
  EXPECT_EQ(before.Blink, c.StartForeground >= 16);
  const CallerCell after = caller.Cell(2, 1);
  EXPECT_EQ(after.Char, 'b');
  EXPECT_EQ(after.Foreground, c.Foreground);
  EXPECT_EQ(after.Background, c.Background);
  EXPECT_EQ(after.Blink, c.Blink);
  // Local screen and the door's belief follow the same change.
  EXPECT_EQ(host.AttrAt(2, 1), after.Attr());
  EXPECT_EQ(Door.CurrentForeground & 15, c.Foreground);
  EXPECT_EQ(Door.CurrentBackground, c.Background);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CallerColourTest,
    ::testing::
        Combine(
            ::testing::Values(DriverKind::Internal, DriverKind::Fossil),
            ::testing::Values(
                ColourCase{"GreyToYellow", 7, 0, [] { ConsoleSetForeground(14); }, ESC + "[1;33m",
                           14, 0, false},
                ColourCase{"YellowToWhite", 14, 0, [] { ConsoleSetForeground(15); }, ESC + "[37m",
                           15, 0, false},
                ColourCase{"YellowToCyan", 14, 0, [] { ConsoleSetForeground(3); }, ESC + "[0;36m",
                           3, 0, false},
                ColourCase{"YellowToCyanOnBlue", 14, 1, [] { ConsoleSetForeground(3); }, ESC + "[0;36;44m", 3, 1, false},
                ColourCase{"AnyToGreyOnBlack", 13, 0, [] { ConsoleSetForeground(7); }, ESC + "[0m", 7, 0, false},
                ColourCase{"BrightBlinkWhiteToBrightWhite", 31, 0, [] { ConsoleSetForeground(15); }, ESC + "[0;1;37m", 15, 0, false},
                ColourCase{"BlinkingRedToLightRed", 20, 0, [] { ConsoleSetForeground(12); }, ESC + "[0;1;31m", 12, 0, false},
                ColourCase{"GreyOnBlackToYellowOnBlue", 7, 0, [] { ConsoleSetColor(14, 1); }, ESC + "[1;33;44m", 14, 1, false},
                ColourCase{"YellowOnBlueToCyanOnBlack", 14, 1, [] { ConsoleSetColor(3, 0); },
                           ESC + "[0;36m", 3, 0, false},
                ColourCase{
                    "BackgroundBlue",
                    7,
                    0,
                    [] { ConsoleSetBackground(1); },
                    ESC + "[44m", 7,
                    1,
                    false},
                ColourCase{
                    "BackgroundBackToBlack",
                    7,
                    1,
                    [] { ConsoleSetBackground(0); },
                    ESC + "[0m",
                    7,
                    0,
                    false},
                ColourCase{"UnchangedSendsNothing", 14, 0, [] { ConsoleSetForeground(14); }, "", 14, 0, false},
                ColourCase{
                    "OutOfRangeSendsNothing", 14, 0,
                    [] {
                      ConsoleSetForeground(40);
                      ConsoleSetBackground(9);
                    },
                    "", 14, 0, false})),
    [](const auto& info) {
      return ::testing::PrintToString(std::get<0>(info.param)) + std::get<1>(info.param).Name;
    });

TEST_F(CallerColourTest, ClearsPlacesTheCursorAndEndsLinesOnTheCallersScreen) {
  Run([&] {
    StartRemoteConsole(DriverKind::Internal);
    ConsoleWriteLine("first line");
    ConsoleWrite("second line");
    ConsoleGotoXY(7, 2);
    ConsoleClearToEol();
    ConsoleGotoXY(5, 12);
    ConsoleWrite("x");
    ConsoleWriteLine("");
    CommDrainOutput();
    EXPECT_EQ(caller.Received(),
              "first line\r\nsecond line" + ESC + "[2;7f" + ESC + "[K" + ESC + "[12;5fx\r\n");
    EXPECT_EQ(caller.Row(1), "first line");
    EXPECT_EQ(caller.Row(2), "second");
    EXPECT_EQ(caller.Cell(5, 12).Char, 'x');
    EXPECT_EQ(caller.CursorRow(), 13);
    EXPECT_EQ(caller.CursorColumn(), 1);

    caller.ForgetReceived();
    ConsoleClearScreen();
    CommDrainOutput();
    EXPECT_EQ(caller.Received(), ESC + "[2J");
    EXPECT_EQ(caller.ScreenText(), "");
  });
}

// --- A line that dies, stalls, or sits where a DOS PC had it.

int Occurrences(std::string_view text, std::string_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The transmitter of a line without carrier takes nothing, so the UART driver's wait before
// the next character sees the carrier gone and ends the door; the notice comes once, from
// the exit message that can no longer be sent.
TEST_F(CallStartTest, AHangUpDuringAListingEndsTheDoorAtTheNextCharacterWithOneNotice) {
  std::string listing;
  for (int i = 0; i < 2000; ++i) listing += "advertisement line " + std::to_string(i) + "\r\n";
  node.WriteFile("ALLADS.ANS", listing);
  Configure("", DoorSys("COM1:", "19200", "GR"));
  CallerTerminal caller;
  host.SetWire(1, &caller);
  caller.TypeWhenShown("What would you like to do?", "R");
  caller.TypeWhenShown("]on-stop ?", "N");
  caller.HangUpWhenShown("advertisement line 100");
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_LE(caller.SentAfterHangUp(), 1u);
  EXPECT_EQ(Occurrences(host.ScreenText(), "Carrier Dropped, returning to BBS."), 1)
      << host.ScreenText();
  host.SetWire(1, nullptr);
}

struct DriverCase {
  const char* Name;
  DriverKind Kind;
};
void PrintTo(const DriverCase& c, std::ostream* os) {
  *os << c.Name;
}

class LineWaitTest : public DoorRunTest, public ::testing::WithParamInterface<DriverCase> {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    host.SetWire(1, &wire);
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  // Sends text and drains it, as a listing and the exit do; gives the milliseconds it took
  // on the virtual clock, and the exit code in `code`.
  uint64_t SendAndDrain(std::string_view text, int& code) {
    uint64_t start = 0;
    code = Run([&] {
      OpenCallersLine(GetParam().Kind, 19200);
      start = host.ElapsedMilliseconds();
      for (const char c : text) CommSendChar(c);
      CommDrainOutput();
    });
    const uint64_t took = host.ElapsedMilliseconds() - start;
    // The UART's drain leaves the last byte in its register, on its way out.
    for (int turn = 0; turn < 1000 && wire.Sent.size() < text.size(); ++turn) Tick();
    return took;
  }

  FakeWire wire;
};

TEST_P(LineWaitTest, ACallerWhoNeverReadsHoldsTheDoorTwoSecondsAtMost) {
  wire.Room = 0;
  int code = -1;
  const uint64_t took = SendAndDrain(std::string(100, 'x'), code);
  EXPECT_EQ(code, 0);
  EXPECT_GE(took, 2000u);
  EXPECT_LT(took, 2100u);
  EXPECT_EQ(wire.Sent, "");
}

TEST_P(LineWaitTest, AStopSignalEndsTheWaitAtOnce) {
  wire.Room = 0;
  host.StopAfter(500);
  int code = -1;
  SendAndDrain(std::string(100, 'x'), code);
  EXPECT_EQ(code, 255);
  EXPECT_LT(host.ElapsedMilliseconds(), 600u);
}

// Progress, however slow, is waited for: nothing is given up.
TEST_P(LineWaitTest, ACallerWhoReadsSlowlyGetsEverything) {
  wire.Room = 0;
  int receives = 0;
  wire.OnReceive = [&receives](FakeWire& w) {
    if (++receives % 20 == 0) ++w.Room;
  };
  const std::string text(50, 'y');
  int code = -1;
  SendAndDrain(text, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(wire.Sent, text);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LineWaitTest,
                         ::testing::Values(DriverCase{"Internal", DriverKind::Internal},
                                           DriverCase{"Fossil", DriverKind::Fossil}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct PortLineCase {
  const char* Name;
  const char* Config;
};
void PrintTo(const PortLineCase& c, std::ostream* os) {
  *os << c.Name;
}

class PortLineTest : public CallStartTest, public ::testing::WithParamInterface<PortLineCase> {};

// The emulated PC has the card where the node configuration of the DOS PC said it was.
TEST_P(PortLineTest, ACallerGetsTheMenuThroughTheCardThePortLineNames) {
  CallerTerminal caller;
  host.SetWire(1, &caller);
  Configure(GetParam().Config, DoorSys("COM1:", "19200", "GR"));
  caller.TypeWhenShown("What would you like to do?", "Q");
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_NE(caller.Received().find("What would you like to do?"), std::string::npos);
  EXPECT_NE(host.ScreenText().find("Normal Termination"), std::string::npos);
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cards, PortLineTest,
                         ::testing::Values(PortLineCase{"AnotherIrq", "PORT1 3F8 5\r\n"},
                                           PortLineCase{"AnotherAddress", "PORT1 2E0 7\r\n"},
                                           PortLineCase{"ASlaveIrqElsewhere", "PORT1 2A0 10\r\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct NoLineCase {
  const char* Name;
  const char* Config;
  const char* Line;  // what the local screen says once
};
void PrintTo(const NoLineCase& c, std::ostream* os) {
  *os << c.Name;
}

class NoLineTest : public CallStartTest, public ::testing::WithParamInterface<NoLineCase> {};

// A card that cannot be as jumpered: one line says why, and the port has no carrier.
TEST_P(NoLineTest, IsRefusedWithOneLine) {
  const NoLineCase& c = GetParam();
  CallerTerminal caller;
  host.SetWire(1, &caller);
  Configure(c.Config, DoorSys("COM1:", "19200", "GR"));
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  EXPECT_FALSE(host.Stalled);
  const std::string screen = host.ScreenText();
  EXPECT_EQ(Occurrences(screen, c.Line), 1) << screen;
  EXPECT_NE(screen.find("Carrier Dropped, returning to BBS."), std::string::npos);
  EXPECT_EQ(caller.Received(), "");
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, NoLineTest,
    ::testing::Values(
        NoLineCase{"TwoPortsOnOneAddress", "PORT1 2F8 3\r\n",
                   "COM1 and COM2 are both at 2F8h: the card there has no line"},
        NoLineCase{"IrqSixteen", "PORT1 3F8 16\r\n",
                   "COM1 is set to IRQ 16, which no PC has: the card there has no line"},
        NoLineCase{"IrqAboveAByte", "PORT1 3F8 300\r\n",
                   "COM1 is set to IRQ 44, which no PC has: the card there has no line"}),
    [](const auto& info) { return std::string(info.param.Name); });

class NulFloodTest : public CallStartTest, public ::testing::WithParamInterface<PortLineCase> {};

// Telnet bridges send CR NUL: a flood of NULs waiting on the line is taken as fast as it came,
// without giving the door's time away between them, and the key after it is answered.
TEST_P(NulFloodTest, IsTakenWithoutWaiting) {
  CallerTerminal caller;
  host.SetWire(1, &caller);
  Configure(GetParam().Config, DoorSys("COM1:", "19200", "GR"));
  caller.TypeWhenShown("What would you like to do?", std::string(20000, '\0') + "Q");
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_NE(host.ScreenText().find("Normal Termination"), std::string::npos);
  // Giving the time away once in a hundred NULs would take 200 idle calls here.
  EXPECT_LT(host.IdleCalls, 100u);
  host.SetWire(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NulFloodTest,
                         ::testing::Values(PortLineCase{"Internal", ""},
                                           PortLineCase{"Fossil", "FOSSIL\r\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vek
