// The FOSSIL driver behind interrupt 14h, on in-memory wires.
#include <gtest/gtest.h>

#include <string>

#include "host/test/test_host.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

constexpr size_t kFossilBuffer = 4096;

class FossilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartRun();
    host.SetWire(1, &wire);
  }

  static Registers Call(uint8_t function, uint8_t al = 0, uint16_t port = 0) {
    Registers r;
    r.SetAH(function);
    r.SetAL(al);
    r.DX = port;
    Intr(0x14, r);
    return r;
  }
  static uint16_t Status(uint16_t port = 0) { return Call(0x03, 0, port).AX; }
  static void Send(const std::string& text) {
    for (char c : text) Call(0x01, static_cast<uint8_t>(c));
  }
  // Fills the driver's own buffer while the far end takes nothing.
  void FillOutput() {
    wire.Room = 0;
    for (size_t i = 0; i < kFossilBuffer; ++i) ASSERT_EQ(Call(0x0B, 'f').AX, 1);
    ASSERT_EQ(Call(0x0B, 'f').AX, 0);
  }
  // From the n-th look at the wire on, the far end does what `change` says.
  void AfterReceives(int n, std::function<void(FakeWire&)> change) {
    const int at = wire.ReceiveCalls + n;
    wire.OnReceive = [at, change](FakeWire& w) {
      if (w.ReceiveCalls >= at) change(w);
    };
  }

  TestHost host;
  FakeWire wire;
};

struct InitCase {
  uint16_t Port;
  bool Answers;
};

TEST_F(FossilTest, InitialisationAnswersWithTheSignatureOnlyForAWiredPort) {
  const InitCase cases[] = {{0, true}, {1, false}, {3, false}, {4, false}, {0xFFFF, false}};
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.Port);
    Registers r;
    r.SetAH(0x04);
    r.DX = c.Port;
    Intr(0x14, r);
    if (c.Answers) {
      EXPECT_EQ(r.AX, 0x1954);
      EXPECT_EQ(r.BL(), 0x0C);
      EXPECT_EQ(r.BH(), 5);
    } else {
      EXPECT_EQ(r.AX, 0x0400);
      EXPECT_EQ(r.BX, 0);
    }
  }
  ASSERT_EQ(wire.ModemControls.size(), 1u);  // DTR raised on the wired port
  EXPECT_EQ(wire.ModemControls[0], (FakeWire::ModemControl{true, true}));
}

TEST_F(FossilTest, StatusReportsDataRoomEmptinessAndCarrier) {
  EXPECT_EQ(Status(), 0x6088);
  wire.Type("x");
  EXPECT_EQ(Status(), 0x6188);
  wire.CarrierOn = false;
  EXPECT_EQ(Status(), 0x6108);  // bit 3 is always set
  Call(0x02);
  wire.CarrierOn = true;
  wire.HoldsUntilDrained = true;
  Send("a");
  EXPECT_EQ(Status(), 0x2088);  // room, but not yet gone
  wire.Draining = false;
  FillOutput();
  EXPECT_EQ(Status(), 0x0088);
  EXPECT_EQ(Status(2), 0x6008);  // no wire: a dead line with nothing to send
}

TEST_F(FossilTest, SendsAndReceivesInOrder) {
  Send("Hello");
  EXPECT_EQ(wire.Sent, "Hello");
  wire.Type("abc");
  EXPECT_EQ(Call(0x0C).AX, 'a');  // peeking leaves it there
  std::string got;
  for (int i = 0; i < 3; ++i) got.push_back(static_cast<char>(Call(0x02).AX));
  EXPECT_EQ(got, "abc");
  EXPECT_EQ(Call(0x0C).AX, 0xFFFF);
}

// A wire that counts its news, giving a chunk at a time: a short answer is not an empty
// wire, so the rest still comes without further news.
TEST_F(FossilTest, AWireThatCountsItsNewsGivesEverythingEvenInChunks) {
  const size_t chunks[] = {FakeWire::kUnlimited, 2, 1};
  for (const size_t chunk : chunks) {
    StartRun();
    FakeWire news_wire;
    news_wire.CountsNews = true;
    news_wire.MaxPerReceive = chunk;
    host.SetWire(1, &news_wire);
    news_wire.Type("HELLO");
    std::string got;
    for (int turn = 0; turn < 20 && got.size() < 5; ++turn) {
      if (Status() & 0x0100) got.push_back(static_cast<char>(Call(0x02).AL()));
    }
    EXPECT_EQ(got, "HELLO") << "chunks of " << chunk;
    news_wire.Type("!");
    EXPECT_EQ(Status() & 0x0100, 0x0100) << "chunks of " << chunk;
    EXPECT_EQ(Call(0x02).AL(), '!') << "chunks of " << chunk;
  }
  host.SetWire(1, &wire);
}

TEST_F(FossilTest, BuffersAreBoundedAndLoseNothing) {
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood.push_back(static_cast<char>('a' + i % 26));
  wire.Type(flood);
  Status();
  EXPECT_EQ(wire.Incoming.size(), flood.size() - kFossilBuffer);
  std::string got;
  while (Status() & 0x0100) got.push_back(static_cast<char>(Call(0x02).AL()));
  EXPECT_EQ(got, flood);
}

TEST_F(FossilTest, ReceiveWaitsThroughIdleUntilAByteArrives) {
  wire.OnReceive = [](FakeWire& w) {
    if (w.ReceiveCalls == 10) w.Type("k");
  };
  EXPECT_EQ(Call(0x02).AX, 'k');
  EXPECT_GE(host.IdleCalls, 4u);
}

TEST_F(FossilTest, TransmitWaitsWhileTheBufferIsFullThenSendsEverythingInOrder) {
  FillOutput();
  AfterReceives(4, [](FakeWire& w) { w.Room = FakeWire::kUnlimited; });
  Call(0x01, 'z');
  EXPECT_GE(host.IdleCalls, 2u);
  Call(0x08);
  EXPECT_EQ(wire.Sent, std::string(kFossilBuffer, 'f') + "z");
}

TEST_F(FossilTest, WaitsEndWhenTheCarrierDrops) {
  // Receiving on a dead line gives 0 at once.
  wire.CarrierOn = false;
  EXPECT_EQ(Call(0x02).AX, 0);
  EXPECT_EQ(host.IdleCalls, 0u);
  wire.CarrierOn = true;
  // Sending into a full buffer, and flushing, while the caller hangs up.
  FillOutput();
  AfterReceives(3, [](FakeWire& w) { w.CarrierOn = false; });
  Call(0x01, 'x');
  wire.CarrierOn = true;
  AfterReceives(3, [](FakeWire& w) { w.CarrierOn = false; });
  Call(0x08);
  EXPECT_LT(host.IdleCalls, 20u);
  EXPECT_EQ(wire.Sent, "");
}

TEST_F(FossilTest, FlushWaitsUntilTheWireHasSentEverything) {
  wire.HoldsUntilDrained = true;
  wire.Room = 0;
  Send("bye");
  AfterReceives(2, [](FakeWire& w) { w.Room = FakeWire::kUnlimited; });
  wire.OnReceive = [inner = wire.OnReceive](FakeWire& w) {
    inner(w);
    if (w.ReceiveCalls >= 6) w.Draining = false;
  };
  Call(0x08);
  EXPECT_EQ(wire.Sent, "bye");
  EXPECT_FALSE(wire.Draining);
  EXPECT_GE(wire.ReceiveCalls, 6);
}

TEST_F(FossilTest, PurgesDiscardTheirDirectionInTheDriverAndOnTheWire) {
  wire.Room = 0;
  Send("lost");
  Call(0x09);
  EXPECT_EQ(wire.TransmitPurges, 1);
  wire.Room = FakeWire::kUnlimited;
  Status();
  EXPECT_EQ(wire.Sent, "");

  wire.Type("old");
  Status();
  wire.Type("er");
  Call(0x0A);
  EXPECT_EQ(wire.ReceivePurges, 1);
  EXPECT_EQ(Status() & 0x0100, 0);
  wire.Type("new");
  EXPECT_EQ(Call(0x02).AL(), 'n');
}

struct SpeedCase {
  uint8_t Al;
  FakeWire::Line Expected;
};

TEST_F(FossilTest, SetSpeedDecodesTheLineSettingsAndKeepsBufferedInput) {
  wire.Type("k");
  Status();
  const SpeedCase cases[] = {
      {0x43, {300, 8, 'N', 1}},   {0x63, {600, 8, 'N', 1}},   {0x83, {1200, 8, 'N', 1}},
      {0xA3, {2400, 8, 'N', 1}},  {0xC3, {4800, 8, 'N', 1}},  {0xE3, {9600, 8, 'N', 1}},
      {0x03, {19200, 8, 'N', 1}}, {0x23, {38400, 8, 'N', 1}}, {0x1A, {19200, 7, 'E', 1}},
      {0x0E, {19200, 7, 'O', 2}}, {0x10, {19200, 5, 'N', 1}},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(int{c.Al});
    const Registers r = Call(0x00, c.Al);
    ASSERT_FALSE(wire.Lines.empty());
    EXPECT_EQ(wire.Lines.back(), c.Expected);
    EXPECT_EQ(r.AH() & 0x01, 0x01);  // the status comes back
  }
  EXPECT_EQ(Call(0x02).AL(), 'k');
}

TEST_F(FossilTest, APortWithoutAWireNeverWaits) {
  EXPECT_EQ(Call(0x01, 'a', 1).AX, 0x6008);
  EXPECT_EQ(Call(0x02, 0, 1).AX, 0);
  Call(0x08, 0, 1);
  EXPECT_EQ(host.IdleCalls, 0u);
}

}  // namespace
}  // namespace vek
