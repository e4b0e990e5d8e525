#include "machine/uart_16450.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/port_io.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kCom2 = 0x2F8;  // no wire in these tests
enum : uint8_t { kData, kIer, kIir, kLcr, kMcr, kLsr, kMsr, kScr };

class UartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartRun();
    host.SetWire(1, &wire);
  }

  static uint8_t In(uint8_t offset, uint16_t base = kCom1) {
    return InPort(static_cast<uint16_t>(base + offset));
  }
  static void Out(uint8_t offset, uint8_t value, uint16_t base = kCom1) {
    OutPort(static_cast<uint16_t>(base + offset), value);
  }
  // The way DOS code programs the line: interrupts off, divisor through the latch.
  static void ProgramLine(uint16_t divisor, uint8_t format) {
    Cli();
    Out(kLcr, static_cast<uint8_t>(format | 0x80));
    Out(kData, static_cast<uint8_t>(divisor & 0xFF));
    Out(kIer, static_cast<uint8_t>(divisor >> 8));
    Out(kLcr, format);
    Sti();
  }
  std::string ReadAll() {
    std::string got;
    for (int turn = 0; turn < 100; ++turn) {
      Tick();
      if (In(kLsr) & 0x01) got.push_back(static_cast<char>(In(kData)));
    }
    return got;
  }

  TestHost host;
  FakeWire wire;
};

struct LineCase {
  uint16_t Divisor;
  uint8_t Format;
  FakeWire::Line Expected;
};

TEST_F(UartTest, DivisorAndLineControlReachTheWireOnceTheLatchCloses) {
  const LineCase cases[] = {
      {384, 0x03, {300, 8, 'N', 1}},    {12, 0x1A, {9600, 7, 'E', 1}},
      {1, 0x0F, {115200, 8, 'O', 2}},   {3, 0x28, {38400, 5, 'M', 1}},
      {48, 0x39, {2400, 6, 'S', 1}},    {2, 0x07, {57600, 8, 'N', 2}},
      {0x0180, 0x1B, {300, 8, 'E', 1}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Divisor);
    wire.Lines.clear();
    ProgramLine(c.Divisor, c.Format);
    ASSERT_EQ(wire.Lines.size(), 1u);
    EXPECT_EQ(wire.Lines.back(), c.Expected);
    Out(kLcr, static_cast<uint8_t>(c.Format | 0x80));
    EXPECT_EQ(In(kData) | In(kIer) << 8, c.Divisor);
    Out(kLcr, c.Format);
    EXPECT_EQ(In(kLcr), c.Format);
  }
  // The same settings again tell the wire nothing new.
  ProgramLine(0x0180, 0x1B);
  EXPECT_EQ(wire.Lines.size(), 1u);
}

TEST_F(UartTest, HalfAWrittenDivisorNeverReachesTheWire) {
  ProgramLine(384, 0x03);
  wire.Lines.clear();
  Out(kLcr, 0x83);
  Out(kData, 12);
  Tick();
  EXPECT_TRUE(wire.Lines.empty());
  Out(kIer, 0);
  Out(kLcr, 0x03);
  Tick();
  ASSERT_EQ(wire.Lines.size(), 1u);
  EXPECT_EQ(wire.Lines.back(), (FakeWire::Line{9600, 8, 'N', 1}));
}

TEST_F(UartTest, TheLatchBitSwitchesOffsetsZeroAndOneToTheDivisor) {
  Out(kIer, 0xFF);
  EXPECT_EQ(In(kIer), 0x0F);  // the upper bits do not exist on this chip
  Out(kLcr, 0x83);
  Out(kData, 0x34);
  Out(kIer, 0x12);
  EXPECT_EQ(In(kData), 0x34);
  EXPECT_EQ(In(kIer), 0x12);
  EXPECT_EQ(wire.Sent, "");
  Out(kLcr, 0x03);
  EXPECT_EQ(In(kIer), 0x0F);
  Out(kData, 'x');
  EXPECT_EQ(wire.Sent, "x");
  Out(kScr, 0x5A);
  EXPECT_EQ(In(kScr), 0x5A);
}

TEST_F(UartTest, InterruptIdentificationReportsCausesByPriorityAndReadingClearsEach) {
  // Loopback raises every cause at once: two bytes overrun the receiver, the holding
  // register is empty again, and RTS shows up as a change of CTS.
  Out(kMcr, 0x10);
  In(kMsr);
  Out(kIer, 0x0F);
  Out(kData, 'A');
  Out(kData, 'B');
  Out(kMcr, 0x12);

  EXPECT_EQ(In(kIir), 0x06);
  EXPECT_EQ(In(kLsr), 0x63);  // holding and shift register empty, overrun, data ready
  EXPECT_EQ(In(kIir), 0x04);
  EXPECT_EQ(In(kData), 'B');
  EXPECT_EQ(In(kIir), 0x02);
  EXPECT_EQ(In(kIir), 0x00);  // reading the identification took the transmit cause
  EXPECT_EQ(In(kMsr), 0x11);  // CTS, and its change
  EXPECT_EQ(In(kIir), 0x01);
  EXPECT_EQ(In(kLsr), 0x60);
  EXPECT_EQ(In(kMsr), 0x10);
}

TEST_F(UartTest, SwitchingTheTransmitInterruptOnRaisesItAgainWhileTheRegisterIsEmpty) {
  Out(kIer, 0x02);
  EXPECT_EQ(In(kIir), 0x02);
  EXPECT_EQ(In(kIir), 0x01);
  Out(kIer, 0x02);  // already on: nothing new
  EXPECT_EQ(In(kIir), 0x01);
  Out(kIer, 0x00);
  Out(kIer, 0x02);
  EXPECT_EQ(In(kIir), 0x02);
  // Writing the holding register takes the cause; the wire taking the byte brings it back.
  Out(kIer, 0x00);
  Out(kIer, 0x02);
  wire.Room = 0;
  Out(kData, 'q');
  EXPECT_EQ(In(kIir), 0x01);
  wire.Room = FakeWire::kUnlimited;
  Tick();
  EXPECT_EQ(In(kIir), 0x02);
}

TEST_F(UartTest, ModemStatusFollowsTheWireWithDeltasClearedByReading) {
  EXPECT_EQ(In(kMsr), 0xB0);  // carrier, DSR and CTS as found: no change reported
  wire.CarrierOn = false;
  Tick();
  EXPECT_EQ(In(kMsr), 0x38);
  EXPECT_EQ(In(kMsr), 0x30);
  wire.CtsOn = false;
  wire.CarrierOn = true;
  EXPECT_EQ(In(kMsr), 0x30);  // the lines are sampled as time passes, not by the read
  Tick();
  EXPECT_EQ(In(kMsr), 0xA9);
  EXPECT_EQ(In(kMsr), 0xA0);
  // Ring indicator reports its trailing edge only; in loopback it is OUT1.
  Out(kMcr, 0x14);
  In(kMsr);
  Out(kMcr, 0x10);
  EXPECT_EQ(In(kMsr) & 0x44, 0x04);
}

TEST_F(UartTest, APortWithoutAWireHasNoCarrierButEveryRegisterWorks) {
  EXPECT_EQ(In(kMsr, kCom2), 0x00);
  Out(kData, 'z', kCom2);
  EXPECT_EQ(In(kLsr, kCom2), 0x60);  // shifted out onto nothing
  Out(kScr, 0x77, kCom2);
  EXPECT_EQ(In(kScr, kCom2), 0x77);
  Out(kIer, 0x02, kCom2);
  EXPECT_EQ(In(kIir, kCom2), 0x02);
  Out(kMcr, 0x0B, kCom2);
  EXPECT_EQ(In(kMcr, kCom2), 0x0B);
  EXPECT_EQ(wire.Sent, "");
}

TEST_F(UartTest, TheFifoStaysOff) {
  Out(kIir, 0xC7);
  Out(kIer, 0x00);
  EXPECT_EQ(In(kIir), 0x01);  // no FIFO bits: a 16450
}

TEST_F(UartTest, HoldingRegisterStaysBusyWhileTheWireTakesNothing) {
  wire.Room = 0;
  Out(kData, 'A');
  for (int turn = 0; turn < 5; ++turn) {
    Tick();
    EXPECT_EQ(In(kLsr) & 0x60, 0x00);
  }
  EXPECT_EQ(wire.Sent, "");
  wire.Room = 1;
  Tick();
  EXPECT_EQ(wire.Sent, "A");
  EXPECT_EQ(In(kLsr) & 0x60, 0x60);
}

TEST_F(UartTest, ReceivedBytesComeOneAtATimeAndWaitUntilRead) {
  EXPECT_EQ(In(kLsr), 0x60);
  wire.Type("ABC");
  Tick();
  EXPECT_EQ(In(kLsr), 0x61);
  for (int turn = 0; turn < 5; ++turn) Tick();
  EXPECT_EQ(In(kLsr), 0x61);  // no overrun: the next byte waits on the wire
  EXPECT_EQ(wire.Incoming.size(), 2u);
  EXPECT_EQ(In(kData), 'A');
  EXPECT_EQ(ReadAll(), "BC");
}

// A wire that counts its news is asked again only after news, or while it still had
// something: nothing that arrives is missed, and a quiet line is not asked at every turn.
TEST_F(UartTest, AWireThatCountsItsNewsLosesNoByteAndNoCarrierChange) {
  struct Case {
    const char* name;
    size_t per_receive;
    std::vector<std::string> parts;  // typed one after another, the UART read out between
  };
  const Case cases[] = {
      {"one burst", FakeWire::kUnlimited, {"ABC"}},
      {"bursts between reads", FakeWire::kUnlimited, {"AB", "C", "DE"}},
      {"a byte a look", 1, {"ABC", "D"}},
  };
  for (const Case& c : cases) {
    StartRun();
    FakeWire news_wire;
    news_wire.CountsNews = true;
    news_wire.MaxPerReceive = c.per_receive;
    host.SetWire(1, &news_wire);
    std::string typed, got;
    for (const std::string& part : c.parts) {
      news_wire.Type(part);
      typed += part;
      got += ReadAll();
    }
    EXPECT_EQ(got, typed) << c.name;
    const int looks = news_wire.ReceiveCalls;
    for (int turn = 0; turn < 50; ++turn) Tick();
    EXPECT_EQ(news_wire.ReceiveCalls, looks) << c.name << ": a quiet wire asked again";
    In(kMsr);
    news_wire.SetCarrier(false);
    Tick();
    EXPECT_EQ(In(kMsr) & 0x88, 0x08) << c.name << ": the carrier's drop, as a delta";
  }
  host.SetWire(1, &wire);
}

TEST_F(UartTest, ReceivedBytesKeepOnlyTheWordLength) {
  ProgramLine(12, 0x02);  // seven data bits
  wire.Type("\xC1");
  EXPECT_EQ(ReadAll(), "A");
}

TEST_F(UartTest, ALineChangeLosesNeitherTheHeldNorTheReceivedByte) {
  wire.Room = 0;
  Out(kData, 'Z');
  wire.Type("q");
  Tick();
  ProgramLine(1, 0x03);
  EXPECT_EQ(In(kLsr) & 0x61, 0x01);
  EXPECT_EQ(In(kData), 'q');
  wire.Room = FakeWire::kUnlimited;
  Tick();
  EXPECT_EQ(wire.Sent, "Z");
}

TEST_F(UartTest, DtrAndRtsChangesReachTheWireAndLoopbackDropsThem) {
  Out(kMcr, 0x0B);
  Out(kMcr, 0x0B);
  Out(kMcr, 0x09);
  Out(kMcr, 0x19);
  const std::vector<FakeWire::ModemControl> expected = {
      {true, true}, {true, false}, {false, false}};
  EXPECT_EQ(wire.ModemControls, expected);
  // In loopback the line carries nothing either way.
  wire.Type("r");
  Out(kData, 'L');
  Tick();
  EXPECT_EQ(In(kData), 'L');
  EXPECT_EQ(wire.Sent, "");
  EXPECT_EQ(wire.Incoming.size(), 1u);
}

TEST_F(UartTest, AnUntouchedPortNeverUsesItsWire) {
  FakeWire other;
  other.Type("x");
  host.SetWire(2, &other);
  Out(kData, 'a');
  for (int turn = 0; turn < 3; ++turn) Tick();
  EXPECT_EQ(other.ReceiveCalls, 0);
  EXPECT_TRUE(other.ModemControls.empty());
}

}  // namespace
}  // namespace vek
