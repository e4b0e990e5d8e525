// The door's own UART driver on the emulated 16450s and 8259s.
#include "door/comm/uart_driver.h"

#include <string>

#include "machine/interrupts.h"
#include "machine/pic_8259.h"
#include "machine/port_io.h"
#include "machine/serial_hardware.h"
#include "tests/support/door_run.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kLineControl = 3, kModemControl = 4;
constexpr uint16_t kMasterMask = 0x21, kSlaveMask = 0xA1;
constexpr uint16_t kBufferSize = 2048;

void OtherHandler() {}

// The controller's in-service register, through OCW3.
uint8_t InService(uint16_t command_port) {
  OutPort(command_port, 0x0B);
  const uint8_t isr = InPort(command_port);
  OutPort(command_port, 0x0A);
  return isr;
}

uint16_t Divisor(uint16_t base) {
  Cli();
  const uint8_t line = InPort(static_cast<uint16_t>(base + kLineControl));
  OutPort(static_cast<uint16_t>(base + kLineControl), static_cast<uint8_t>(line | 0x80));
  const uint16_t divisor = static_cast<uint16_t>(InPort(base) | InPort(base + 1) << 8);
  OutPort(static_cast<uint16_t>(base + kLineControl), line);
  Sti();
  return divisor;
}

class UartDriverTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    host.SetWire(1, &wire);
    for (size_t i = 0; i < Uart.Ports.size(); ++i) {
      Uart.Ports[i].Base = UartDriverState::kDefaultBase[i];
      Uart.Ports[i].Irq = UartDriverState::kDefaultIrq[i];
    }
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  // The port opened as the port layer opens it: buffers, then the line, 8N1.
  void OpenCom1(int32_t speed = 19200) {
    ASSERT_TRUE(UartOpen(1, kBufferSize, kBufferSize));
    UartSetLine(1, speed, 8, 'N', 1);
  }

  // Everything received so far, read as the door reads it; time passes between reads.
  std::string ReadAll(int turns = 100) {
    std::string got;
    for (int turn = 0; turn < turns; ++turn) {
      Tick();
      while (!(Uart.Ports[0].Flags & kReceiveEmpty)) got.push_back(UartReadChar(1));
    }
    return got;
  }

  FakeWire wire;
};

struct IrqCase {
  uint8_t Irq;
  uint8_t Vector;
  uint8_t MasterBit;  // cleared at open: the IRQ's own, or the cascade for a slave IRQ
  uint8_t SlaveBit;   // 0 for a master IRQ
};
void PrintTo(const IrqCase& c, std::ostream* os) {
  *os << "IRQ " << int{c.Irq};
}

class UartIrqTest : public UartDriverTest, public ::testing::WithParamInterface<IrqCase> {};

TEST_P(UartIrqTest, HooksUnmasksAcknowledgesAndPutsEverythingBack) {
  const IrqCase& c = GetParam();
  JumperSerialCard(1, 0x3F8, c.Irq);  // the card is jumpered so
  Uart.Ports[0].Base = kCom1;
  Uart.Ports[0].Irq = c.Irq;
  SetIntVec(c.Vector, OtherHandler);
  const uint8_t master_before = InPort(kMasterMask);
  const uint8_t slave_before = InPort(kSlaveMask);
  OutPort(kMasterMask, static_cast<uint8_t>(master_before | c.MasterBit));
  OutPort(kSlaveMask, static_cast<uint8_t>(slave_before | c.SlaveBit));

  OpenCom1();
  EXPECT_EQ(GetIntVec(c.Vector), UartInterruptHandler);
  EXPECT_EQ(InPort(kMasterMask) & c.MasterBit, 0);
  EXPECT_EQ(InPort(kSlaveMask) & c.SlaveBit, 0);
  EXPECT_EQ(Uart.SlaveIrq, c.SlaveBit != 0);

  // Every byte takes its own interrupt: a controller left without its end-of-interrupt
  // would hold back all after the first.
  wire.Type("abc");
  EXPECT_EQ(ReadAll(), "abc");
  EXPECT_EQ(InService(0x20), 0);
  EXPECT_EQ(InService(0xA0), 0);

  UartClose(1);
  EXPECT_EQ(GetIntVec(c.Vector), OtherHandler);
  if (c.SlaveBit != 0) {
    EXPECT_NE(InPort(kSlaveMask) & c.SlaveBit, 0);
    EXPECT_EQ(InPort(kMasterMask) & c.MasterBit, 0);  // the cascade stays open
  } else {
    EXPECT_NE(InPort(kMasterMask) & c.MasterBit, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Irqs, UartIrqTest,
                         ::testing::Values(IrqCase{4, 0x0C, 0x10, 0}, IrqCase{3, 0x0B, 0x08, 0},
                                           IrqCase{7, 0x0F, 0x80, 0}, IrqCase{10, 0x72, 0x04, 0x04},
                                           IrqCase{15, 0x77, 0x04, 0x80}),
                         [](const auto& info) { return "Irq" + std::to_string(info.param.Irq); });

// PORTn of the node configuration may name any number as the IRQ; the PC has sixteen.
TEST_F(UartDriverTest, AnIrqThePcDoesNotHaveIsNotOpened) {
  for (uint8_t irq : {16, 23, 255}) {
    SCOPED_TRACE(int{irq});
    Uart.Ports[0].Irq = irq;
    const uint8_t master = InPort(kMasterMask), slave = InPort(kSlaveMask);
    EXPECT_FALSE(UartOpen(1, kBufferSize, kBufferSize));
    EXPECT_FALSE(Uart.Ports[0].Open);
    EXPECT_EQ(InPort(kMasterMask), master);
    EXPECT_EQ(InPort(kSlaveMask), slave);
    for (int vector = 0; vector < 256; ++vector)
      EXPECT_EQ(GetIntVec(static_cast<uint8_t>(vector)), nullptr) << vector;
    UartSetLine(1, 2400, 8, 'N', 1);
    UartWriteChar(1, 'x');
    UartClose(1);
  }
  EXPECT_EQ(wire.Sent, "");
}

TEST_F(UartDriverTest, ProgrammingTheLineFreesBothControllersOnASlaveIrq) {
  JumperSerialCard(1, 0x3F8, 10);
  Uart.Ports[0].Irq = 10;
  ASSERT_TRUE(UartOpen(1, kBufferSize, kBufferSize));
  // An interrupt some earlier program left in service on both controllers.
  Cli();
  SetIrqLine(10, true);
  ASSERT_EQ(AcknowledgeInterrupt(), 10);
  SetIrqLine(10, false);
  Sti();
  ASSERT_NE(InService(0x20), 0);
  ASSERT_NE(InService(0xA0), 0);
  UartSetLine(1, 2400, 8, 'N', 1);
  EXPECT_EQ(InService(0x20), 0);
  EXPECT_EQ(InService(0xA0), 0);
}

struct SpeedCase {
  int32_t Speed;
  uint16_t Divisor;
};

TEST_F(UartDriverTest, SpeedIsClampedAndRoundedToTheDivisor) {
  const SpeedCase cases[] = {
      {200, 384},  {300, 384},  {2400, 48}, {9600, 12},   {14400, 8},
      {33600, 3},  {76800, 2},  // 1.5: a half goes away from zero
      {115200, 1}, {230400, 1}, {0, 384},   {-9600, 384}, {57600, 2},
  };
  OpenCom1();
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.Speed);
    UartSetLine(1, c.Speed, 8, 'N', 1);
    EXPECT_EQ(Divisor(kCom1), c.Divisor);
    Tick();
    EXPECT_EQ(wire.Lines.back().BitsPerSecond, 115200u / c.Divisor);
  }
}

struct LineCase {
  uint8_t DataBits;
  char Parity;
  uint8_t StopBits;
  uint8_t LineControl;
  FakeWire::Line Expected;
};

TEST_F(UartDriverTest, ParityLettersAndWordLengthsMakeTheLineControlValue) {
  const LineCase cases[] = {
      {8, 'N', 1, 0x03, {2400, 8, 'N', 1}}, {7, 'e', 1, 0x1A, {2400, 7, 'E', 1}},
      {7, 'E', 1, 0x1A, {2400, 7, 'E', 1}}, {8, 'o', 2, 0x0F, {2400, 8, 'O', 2}},
      {5, 'M', 1, 0x28, {2400, 5, 'M', 1}}, {6, 's', 1, 0x39, {2400, 6, 'S', 1}},
      {9, 'N', 1, 0x03, {2400, 8, 'N', 1}}, {4, 'N', 1, 0x03, {2400, 8, 'N', 1}},
      {8, 'x', 3, 0x03, {2400, 8, 'N', 1}}, {0, 0, 0, 0x03, {2400, 8, 'N', 1}},
  };
  OpenCom1(2400);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.DataBits} << c.Parity << int{c.StopBits});
    UartSetLine(1, 2400, c.DataBits, c.Parity, c.StopBits);
    EXPECT_EQ(InPort(kCom1 + kLineControl), c.LineControl);
    Tick();
    EXPECT_EQ(wire.Lines.back(), c.Expected);
  }
}

TEST_F(UartDriverTest, ClosingLeavesDtrAndRtsUp) {
  OpenCom1();
  UartClose(1);
  EXPECT_FALSE(Uart.Ports[0].Open);
  EXPECT_EQ(InPort(kCom1 + kModemControl) & 0x03, 0x03);
  ASSERT_FALSE(wire.ModemControls.empty());
  EXPECT_EQ(wire.ModemControls.back(), (FakeWire::ModemControl{true, true}));
}

TEST_F(UartDriverTest, AFullReceiveBufferDropsTheNextByteUntilOneIsRead) {
  OpenCom1();
  std::string sent;
  for (int i = 0; i < kBufferSize + 1; ++i) sent.push_back(static_cast<char>('A' + i % 26));
  wire.Type(sent);
  for (int turn = 0; turn < 3 * kBufferSize && !wire.Incoming.empty(); ++turn) Tick();
  ASSERT_TRUE(wire.Incoming.empty());
  const uint8_t flags = Uart.Ports[0].Flags;
  EXPECT_TRUE(flags & kReceiveFull);
  EXPECT_TRUE(flags & kReceiveLost);
  EXPECT_FALSE(flags & kReceiveEmpty);

  EXPECT_EQ(UartReadChar(1), 'A');
  EXPECT_FALSE(Uart.Ports[0].Flags & (kReceiveFull | kReceiveLost));
  // The slot the read freed takes the next byte; the lost one is gone, order is kept.
  wire.Type("z");
  for (int turn = 0; turn < 10; ++turn) Tick();
  EXPECT_TRUE(Uart.Ports[0].Flags & kReceiveFull);
  EXPECT_FALSE(Uart.Ports[0].Flags & kReceiveLost);
  EXPECT_EQ(ReadAll(10), sent.substr(1, kBufferSize - 1) + "z");
  EXPECT_TRUE(Uart.Ports[0].Flags & kReceiveEmpty);
}

TEST_F(UartDriverTest, ReadingAnEmptyBufferGivesZeroAtOnce) {
  OpenCom1();
  const int receives = wire.ReceiveCalls;
  EXPECT_EQ(UartReadChar(1), 0);
  EXPECT_EQ(UartReadChar(1), 0);
  EXPECT_LE(wire.ReceiveCalls - receives, 2);  // no waiting for the wire
  EXPECT_TRUE(Uart.Ports[0].Flags & kReceiveEmpty);
}

TEST_F(UartDriverTest, AFullTransmitBufferWaitsForTheHandlerAndLosesNothing) {
  OpenCom1();
  wire.Room = 0;
  // The far end takes bytes again once the driver has been waiting a while.
  wire.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls == 5000) w.Room = FakeWire::kUnlimited;
  };
  std::string text;
  for (int i = 0; i < 3 * kBufferSize; ++i) text.push_back(static_cast<char>('a' + i % 26));
  for (char c : text) UartWriteChar(1, c);
  EXPECT_GE(wire.ReceiveCalls, 5000);
  UartDrain(1);
  EXPECT_EQ(wire.Sent, text);
  EXPECT_TRUE(Uart.Ports[0].Flags & kTransmitEmpty);
}

TEST_F(UartDriverTest, DrainWaitsUntilTheHandlerHasSentEverything) {
  OpenCom1();
  wire.Room = 3;
  wire.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls % 100 == 0) w.Room = 1;  // a slow line
  };
  for (char c : std::string("slow line")) UartWriteChar(1, c);
  EXPECT_NE(wire.Sent, "slow line");
  UartDrain(1);
  // Everything has been handed to the UART; its holding register still has the last byte.
  EXPECT_TRUE(Uart.Ports[0].Flags & kTransmitEmpty);
  EXPECT_EQ(InPort(kCom1 + 1) & 0x02, 0);  // the transmit interrupt is off
  EXPECT_EQ(wire.Sent.substr(0, 8), "slow lin");
  for (int turn = 0; turn < 200; ++turn) Tick();
  EXPECT_EQ(wire.Sent, "slow line");
}

TEST_F(UartDriverTest, FlushEmptiesTheChosenBuffer) {
  OpenCom1();
  wire.Type("in");
  for (int turn = 0; turn < 10; ++turn) Tick();
  wire.Room = 0;
  for (char c : std::string("out")) UartWriteChar(1, c);
  UartFlush(1, UartBuffers::Output);
  EXPECT_TRUE(Uart.Ports[0].Flags & kTransmitEmpty);
  EXPECT_FALSE(Uart.Ports[0].Flags & kReceiveEmpty);
  UartFlush(1, UartBuffers::Input);
  EXPECT_TRUE(Uart.Ports[0].Flags & kReceiveEmpty);
  EXPECT_EQ(UartReadChar(1), 0);
  wire.Room = FakeWire::kUnlimited;
  UartDrain(1);
  EXPECT_EQ(wire.Sent, "o");  // only what the UART itself already held
}

TEST_F(UartDriverTest, ClosedAndUnknownPortsDoNothing) {
  EXPECT_FALSE(UartOpen(0, kBufferSize, kBufferSize));
  EXPECT_FALSE(UartOpen(5, kBufferSize, kBufferSize));
  wire.Type("x");
  UartWriteChar(1, 'w');
  UartSetLine(1, 2400, 8, 'N', 1);
  UartFlush(1, UartBuffers::Both);
  UartDrain(1);
  UartClose(1);
  UartClose(9);
  EXPECT_EQ(UartReadChar(1), 0);
  EXPECT_EQ(UartReadChar(0), 0);
  EXPECT_EQ(wire.Sent, "");
  EXPECT_TRUE(wire.Lines.empty());
  EXPECT_TRUE(Uart.Ports[0].TransmitBuffer.empty());
  OpenCom1();
  EXPECT_FALSE(UartOpen(1, kBufferSize, kBufferSize));  // already open
  UartCloseAll();
  EXPECT_FALSE(Uart.Ports[0].Open);
  EXPECT_TRUE(Uart.Ports[0].ReceiveBuffer.empty());
}

TEST_F(UartDriverTest, ModemLinesAreReadWithoutAnOpenPort) {
  EXPECT_TRUE(UartCarrier(1));
  EXPECT_FALSE(UartCtsOff(1));
  EXPECT_FALSE(UartTransmitterBusy(1));
  wire.CarrierOn = false;
  wire.CtsOn = false;
  Tick();  // the UART sees the lines change as time passes
  EXPECT_FALSE(UartCarrier(1));
  EXPECT_TRUE(UartCtsOff(1));
  EXPECT_FALSE(UartCarrier(0));
  EXPECT_FALSE(UartCtsOff(5));
  EXPECT_FALSE(UartTransmitterBusy(5));
}

TEST_F(UartDriverTest, TwoPortsOnOneIrqKeepItHookedUntilBothAreClosed) {
  FakeWire com3;
  host.SetWire(3, &com3);
  OpenCom1();
  ASSERT_TRUE(UartOpen(3, kBufferSize, kBufferSize));
  UartSetLine(3, 2400, 8, 'N', 1);
  UartClose(1);
  EXPECT_EQ(GetIntVec(0x0C), UartInterruptHandler);
  EXPECT_EQ(InPort(kMasterMask) & 0x10, 0);
  com3.Type("three");
  std::string got;
  for (int turn = 0; turn < 50; ++turn) {
    Tick();
    if (!(Uart.Ports[2].Flags & kReceiveEmpty)) got.push_back(UartReadChar(3));
  }
  EXPECT_EQ(got, "three");
  UartClose(3);
  EXPECT_EQ(GetIntVec(0x0C), nullptr);  // the BIOS's again, not the driver's
  EXPECT_NE(InPort(kMasterMask) & 0x10, 0);
  host.SetWire(3, nullptr);
}

}  // namespace
}  // namespace vek
