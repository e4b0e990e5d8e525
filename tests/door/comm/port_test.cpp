// The port layer over both drivers, on the emulated PC with an in-memory far end.
#include "door/comm/port.h"

#include <string>

#include "door/comm/fossil.h"
#include "door/comm/uart_driver.h"
#include "machine/interrupts.h"
#include "tests/support/comm_line.h"
#include "tests/support/door_run.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

uint8_t LastFossilFunction() {
  return static_cast<uint8_t>(Interrupts.LastAx[0x14] >> 8);
}

class PortTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    host.SetWire(1, &wire);
    UseDefaultPortTable();
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  void Select(DriverKind driver, bool extended = false) {
    SelectDriver(driver);
    PortLayer.ExtendedFossil = extended;
  }

  FakeWire wire;
};

TEST_F(PortTest, DefaultPortTableReachesTheUartDriver) {
  std::array<uint16_t, 4> base{};
  std::array<uint8_t, 4> irq{};
  CommGetDefaultPorts(base, irq);
  EXPECT_EQ(base, (std::array<uint16_t, 4>{0x3F8, 0x2F8, 0x3E8, 0x2E8}));
  EXPECT_EQ(irq, (std::array<uint8_t, 4>{4, 3, 4, 3}));
  base[2] = 0x3E0;
  irq[2] = 10;
  CommSetPortTable(base, irq);
  EXPECT_EQ(Uart.Ports[2].Base, 0x3E0);
  EXPECT_EQ(Uart.Ports[2].Irq, 10);
  EXPECT_EQ(Uart.Ports[0].Base, 0x3F8);
  EXPECT_EQ(PortLayer.Driver, DriverKind::Internal);  // as the program starts
  EXPECT_EQ(PortLayer.ReceiveBufferSize, 2048);
  EXPECT_EQ(PortLayer.TransmitBufferSize, 2048);
}

TEST_F(PortTest, FossilOpenDeinitialisesThenInitialisesThePort) {
  Select(DriverKind::Fossil);
  EXPECT_TRUE(CommOpen(1));
  EXPECT_EQ(Fossil.FossilPortIndex, 0);
  EXPECT_EQ(LastFossilFunction(), 0x04);
  EXPECT_EQ(Interrupts.Count[0x14], 2u);
  EXPECT_EQ(wire.ModemControls.size(), 1u);  // the initialisation raised DTR
  CommSetSpeed(2400);
  ASSERT_EQ(wire.Lines.size(), 1u);
  EXPECT_EQ(wire.Lines[0], (FakeWire::Line{2400, 8, 'N', 1}));

  EXPECT_FALSE(CommOpen(2));  // no FOSSIL answers there
  EXPECT_EQ(Fossil.FossilPortIndex, 1);
  EXPECT_EQ(PortLayer.CurrentPort, 2);
}

TEST_F(PortTest, ExtendedFossilIsUsedAsTheBbsLeftIt) {
  Select(DriverKind::Fossil, true);
  EXPECT_TRUE(CommOpen(1));
  EXPECT_EQ(Interrupts.Count[0x14], 2u);  // the two purges, no initialisation
  EXPECT_EQ(LastFossilFunction(), 0x0A);
  EXPECT_EQ(wire.TransmitPurges, 1);
  EXPECT_EQ(wire.ReceivePurges, 1);
  CommSetSpeed(38400);
  EXPECT_EQ(Interrupts.Count[0x14], 2u);
  EXPECT_TRUE(wire.Lines.empty());
  EXPECT_TRUE(wire.ModemControls.empty());
  // Still success on a port the FOSSIL would not have taken.
  EXPECT_TRUE(CommOpen(2));
}

TEST_F(PortTest, InternalOpenClosesEveryOtherPortFirst) {
  Select(DriverKind::Internal);
  ASSERT_TRUE(UartOpen(2, 2048, 2048));
  EXPECT_TRUE(CommOpen(1));
  EXPECT_TRUE(Uart.Ports[0].Open);
  EXPECT_FALSE(Uart.Ports[1].Open);
  EXPECT_EQ(Uart.Ports[0].ReceiveSize, 2048);
  EXPECT_EQ(Uart.Ports[0].TransmitSize, 2048);
  CommSetSpeed(9600);
  ASSERT_FALSE(wire.Lines.empty());
  EXPECT_EQ(wire.Lines.back(), (FakeWire::Line{9600, 8, 'N', 1}));
  EXPECT_EQ(Interrupts.Count[0x14], 0u);

  for (uint8_t bad : {0, 5, 255}) {
    EXPECT_FALSE(CommOpen(bad)) << int{bad};
    EXPECT_FALSE(CommCharAvailable());
    EXPECT_EQ(CommReceiveChar(), 0);
  }
}

class PortDriverTest : public PortTest, public ::testing::WithParamInterface<DriverKind> {
 protected:
  void Open() {
    Select(GetParam());
    ASSERT_TRUE(CommOpen(1));
    CommSetSpeed(19200);
  }
};

TEST_P(PortDriverTest, SendsReceivesAndSeesTheCarrier) {
  Open();
  EXPECT_FALSE(CommCharAvailable());
  EXPECT_EQ(CommReceiveChar(), 0);
  for (char c : std::string("hello")) CommSendChar(c);
  CommDrainOutput();
  EXPECT_EQ(wire.Sent, "hello");
  wire.Type("hi");
  for (int turn = 0; turn < 5; ++turn) Tick();
  EXPECT_TRUE(CommCharAvailable());
  EXPECT_EQ(CommReceiveChar(), 'h');
  EXPECT_EQ(CommReceiveChar(), 'i');
  EXPECT_FALSE(CommCharAvailable());
  EXPECT_EQ(CommReceiveChar(), 0);
  EXPECT_TRUE(CommCarrier());
  wire.CarrierOn = false;
  Tick();
  EXPECT_FALSE(CommCarrier());
}

TEST_P(PortDriverTest, PurgeDropsWhatTheFarEndHasNotTaken) {
  Open();
  wire.Room = 1;
  // CommSendChar on the UART waits for each byte to leave: the queue is filled directly.
  for (char c : std::string("abcdef")) {
    if (GetParam() == DriverKind::Internal) {
      UartWriteChar(1, c);
    } else {
      CommSendChar(c);
    }
  }
  CommPurgeOutput();
  wire.Room = FakeWire::kUnlimited;
  CommDrainOutput();
  for (int turn = 0; turn < 5; ++turn) Tick();
  // The UART's holding register keeps the byte it already had; the FOSSIL keeps nothing.
  EXPECT_EQ(wire.Sent, GetParam() == DriverKind::Internal ? "ab" : "a");
  if (GetParam() == DriverKind::Fossil) {
    EXPECT_EQ(wire.TransmitPurges, 1);
  }
}

TEST_P(PortDriverTest, DrainWaitsForTheFarEndToTakeEverything) {
  Open();
  wire.Room = 0;
  wire.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls % 50 == 0) w.Room = 2;
  };
  const std::string text = "a slow modem line";
  for (char c : text) CommSendChar(c);
  CommDrainOutput();
  for (int turn = 0; turn < 100; ++turn) Tick();
  EXPECT_EQ(wire.Sent, text);
}

TEST_P(PortDriverTest, CloseLeavesTheLineUpForTheBbs) {
  Open();
  CommClose(1);
  if (GetParam() == DriverKind::Internal) {
    EXPECT_FALSE(Uart.Ports[0].Open);
  } else {
    EXPECT_EQ(LastFossilFunction(), 0x05);
  }
  ASSERT_FALSE(wire.ModemControls.empty());
  EXPECT_EQ(wire.ModemControls.back(), (FakeWire::ModemControl{true, true}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PortDriverTest,
                         ::testing::Values(DriverKind::Internal, DriverKind::Fossil),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// What the far end does while the door waits to send: after `after` looks at the line, the
// carrier drops or clear-to-send comes back.
struct SendWaitCase {
  const char* Name;
  bool CtsOff;
  bool TakesNothing;  // the UART's holding register stays full
  bool CarrierDrops;
  int ExitCode;
  bool Continues;
  std::string Sent;
};
void PrintTo(const SendWaitCase& c, std::ostream* os) {
  *os << c.Name;
}

class SendWaitTest : public PortTest, public ::testing::WithParamInterface<SendWaitCase> {};

TEST_P(SendWaitTest, WaitsWithoutLimitWhileTheCarrierHolds) {
  const SendWaitCase& c = GetParam();
  constexpr int kWaitedLooks = 20000;
  bool continued = false;
  const int code = Run([&] {
    Select(DriverKind::Internal);
    CommOpen(1);
    CommSetSpeed(2400);
    if (c.TakesNothing) {
      wire.Room = 0;
      CommSendChar('1');  // held by the UART
    }
    wire.CtsOn = !c.CtsOff;
    Tick();
    wire.OnReceive = [&c](FakeWire& w) {
      if (w.ReceiveCalls < kWaitedLooks) return;
      if (c.CarrierDrops) {
        w.CarrierOn = false;
      } else {
        w.CtsOn = true;
        w.Room = FakeWire::kUnlimited;
      }
    };
    CommSendChar('x');
    CommDrainOutput();
    continued = true;
  });
  EXPECT_EQ(code, c.ExitCode);
  EXPECT_EQ(continued, c.Continues);
  EXPECT_GE(wire.ReceiveCalls, kWaitedLooks);
  for (int turn = 0; turn < 5; ++turn) Tick();
  EXPECT_EQ(wire.Sent, c.Sent);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(host.ScreenText(), "");  // the port layer ends the door without a word
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SendWaitTest,
    ::testing::Values(SendWaitCase{"CtsOffThenCarrierDrops", true, false, true, 0, false, ""},
                      SendWaitCase{"CtsComesBack", true, false, false, 0, true, "x"},
                      SendWaitCase{"BusyThenCarrierDrops", false, true, true, 0, false, ""},
                      SendWaitCase{"BusyThenTaken", false, true, false, 0, true, "1x"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vek
