// The door's calls to the FOSSIL driver, answered by the machine's interrupt 14h.
#include "door/comm/fossil.h"

#include <string>

#include "machine/interrupts.h"
#include "tests/support/door_run.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

class FossilDriverTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    host.SetWire(1, &wire);
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  static uint8_t LastFunction() { return static_cast<uint8_t>(Interrupts.LastAx[0x14] >> 8); }

  FakeWire wire;
};

struct SpeedCase {
  int32_t Speed;
  uint8_t Code;        // bits 7-5 of AL
  uint32_t LineSpeed;  // what the FOSSIL makes of that code
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << c.Speed << " bps";
}

class FossilSpeedTest : public FossilDriverTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(FossilSpeedTest, SetsTheCodeWithEightNoneOne) {
  const SpeedCase& c = GetParam();
  EXPECT_EQ(FossilSpeedCode(c.Speed), c.Code);
  FossilSetSpeed(c.Speed);
  EXPECT_EQ(Interrupts.LastAx[0x14], c.Code | 0x03);  // AH 00h: set speed
  ASSERT_EQ(wire.Lines.size(), 1u);
  EXPECT_EQ(wire.Lines[0], (FakeWire::Line{c.LineSpeed, 8, 'N', 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, FossilSpeedTest,
    ::testing::Values(SpeedCase{300, 0x40, 300}, SpeedCase{600, 0x60, 600},
                      SpeedCase{1200, 0x80, 1200}, SpeedCase{2400, 0xA0, 2400},
                      SpeedCase{4800, 0xC0, 4800}, SpeedCase{9600, 0xE0, 9600},
                      SpeedCase{19200, 0x00, 19200}, SpeedCase{38400, 0x20, 38400},
                      // The call has three bits: the fast speeds wrap onto the slow ones.
                      SpeedCase{57600, 0x40, 300}, SpeedCase{76800, 0x60, 600},
                      SpeedCase{115200, 0x80, 1200},
                      // Speeds it cannot name get the 19200 code.
                      SpeedCase{14400, 0x00, 19200}, SpeedCase{28800, 0x00, 19200},
                      SpeedCase{0, 0x00, 19200}, SpeedCase{-2400, 0x00, 19200}),
    [](const auto& info) {
      const int32_t speed = info.param.Speed;
      return speed < 0 ? "Minus" + std::to_string(-speed) : "Bps" + std::to_string(speed);
    });

TEST_F(FossilDriverTest, ReceiveWithNothingWaitingAsksOnceAndGivesZero) {
  const uint32_t calls = Interrupts.Count[0x14];
  char c = 'x';
  EXPECT_FALSE(FossilReceive(c));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(Interrupts.Count[0x14], calls + 1);  // only the status call, never the waiting read
  EXPECT_EQ(LastFunction(), 0x03);

  wire.Type("k");
  EXPECT_TRUE(FossilReceive(c));
  EXPECT_EQ(c, 'k');
  EXPECT_EQ(LastFunction(), 0x02);
  EXPECT_FALSE(FossilCharAvailable());
}

TEST_F(FossilDriverTest, StatusBitsGiveCarrierAndWaitingCharacter) {
  EXPECT_TRUE(FossilCarrier());
  EXPECT_FALSE(FossilCharAvailable());
  wire.Type("ab");
  EXPECT_TRUE(FossilCharAvailable());
  wire.CarrierOn = false;
  EXPECT_FALSE(FossilCarrier());
  EXPECT_TRUE(FossilCharAvailable());  // what came before the hang-up is still there
  EXPECT_EQ(LastFunction(), 0x03);
}

TEST_F(FossilDriverTest, InitialisationSucceedsOnlyWhereTheFossilAnswers) {
  EXPECT_TRUE(FossilInit());
  EXPECT_EQ(LastFunction(), 0x04);
  Fossil.FossilPortIndex = 1;  // COM2: nothing there
  EXPECT_FALSE(FossilInit());
  Fossil.FossilPortIndex = 7;
  EXPECT_FALSE(FossilInit());
}

TEST_F(FossilDriverTest, EveryCallNamesThePortIndex) {
  FakeWire com3;
  host.SetWire(3, &com3);
  Fossil.FossilPortIndex = 2;
  FossilSend('3');
  com3.Type("r");
  char c = 0;
  EXPECT_TRUE(FossilReceive(c));
  EXPECT_EQ(c, 'r');
  FossilPurgeInput();
  EXPECT_EQ(com3.Sent, "3");
  EXPECT_EQ(com3.ReceivePurges, 1);
  EXPECT_EQ(wire.Sent, "");
  EXPECT_EQ(wire.ReceivePurges, 0);
  host.SetWire(3, nullptr);
}

struct CallCase {
  const char* Name;
  void (*Operation)();
  uint8_t Function;
};

TEST_F(FossilDriverTest, EachOperationIsOneCallOfItsFunction) {
  const CallCase cases[] = {
      {"send", [] { FossilSend('s'); }, 0x01}, {"deinit", FossilDeinit, 0x05},
      {"flush", FossilFlushOutput, 0x08},      {"purge output", FossilPurgeOutput, 0x09},
      {"purge input", FossilPurgeInput, 0x0A},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const uint32_t calls = Interrupts.Count[0x14];
    c.Operation();
    EXPECT_EQ(Interrupts.Count[0x14], calls + 1);
    EXPECT_EQ(LastFunction(), c.Function);
  }
  EXPECT_EQ(wire.Sent, "s");
  EXPECT_EQ(wire.TransmitPurges, 1);
  EXPECT_EQ(wire.ReceivePurges, 1);
}

TEST_F(FossilDriverTest, FlushWaitsUntilTheOutputHasGone) {
  wire.HoldsUntilDrained = true;
  wire.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls == 20) w.Draining = false;
  };
  FossilSend('a');
  ASSERT_FALSE(wire.TransmitEmpty());
  FossilFlushOutput();
  EXPECT_TRUE(wire.TransmitEmpty());
  EXPECT_GE(wire.ReceiveCalls, 20);
}

}  // namespace
}  // namespace vek
