// Hardware interrupts end to end: a UART's cause, its IRQ line, the controllers' masks and
// priorities, the CPU's flag and the vector table, as a DOS driver programs them.
#include "machine/pic_8259.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/port_io.h"
#include "machine/serial_hardware.h"
#include "tests/support/fake_wire.h"

namespace vek {
namespace {

enum : uint8_t { kData, kIer, kIir, kLcr, kMcr, kLsr, kMsr };
constexpr uint8_t kEoi = 0x20;

// What the test handlers saw; handlers are plain functions, as interrupt vectors are.
struct Seen {
  std::vector<uint16_t> Bases;  // the ports the scanning handler serves, in order
  bool AcknowledgeSlave = false;
  bool AcknowledgeMaster = true;
  std::vector<std::string> Causes;  // "<base>:<id>" per serviced cause
  std::string Received;
  std::string ToSend;
  int Entries = 0;
  std::vector<int> Order;  // IRQs in the order their handlers started
} seen;

uint8_t In(uint16_t base, uint8_t offset) {
  return InPort(static_cast<uint16_t>(base + offset));
}
void Out(uint16_t base, uint8_t offset, uint8_t value) {
  OutPort(static_cast<uint16_t>(base + offset), value);
}

void Acknowledge() {
  if (seen.AcknowledgeSlave) OutPort(0xA0, kEoi);
  if (seen.AcknowledgeMaster) OutPort(0x20, kEoi);
}

// A driver's handler: serve one cause, rescan every port from the first, and acknowledge
// the controller only when no port has anything left. Received data also rewrites the
// enable register the way drivers do to make the UART raise what is still pending.
void ScanningHandler() {
  ++seen.Entries;
  for (bool served = true; served;) {
    served = false;
    for (uint16_t base : seen.Bases) {
      const uint8_t id = In(base, kIir);
      if (id & 0x01) continue;
      seen.Causes.push_back(std::to_string(base) + ":" + std::to_string(id));
      switch (id) {
        case 0x06:
          In(base, kLsr);
          break;
        case 0x04: {
          seen.Received.push_back(static_cast<char>(In(base, kData)));
          const uint8_t enable = In(base, kIer);
          Out(base, kIer, static_cast<uint8_t>(enable & ~0x02));
          Out(base, kIer, enable);
          break;
        }
        case 0x02:
          if (seen.ToSend.empty()) {
            Out(base, kIer, static_cast<uint8_t>(In(base, kIer) & ~0x02));
          } else {
            Out(base, kData, static_cast<uint8_t>(seen.ToSend.front()));
            seen.ToSend.erase(0, 1);
          }
          break;
        default:
          In(base, kMsr);
          break;
      }
      served = true;
      break;
    }
  }
  Acknowledge();
}

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartRun();
    seen = Seen{};
    host.SetWire(1, &com1);
    host.SetWire(2, &com2);
    host.SetWire(3, &com3);
  }

  // What a driver does to open a port: enable causes, clear what is pending, open OUT2.
  static void OpenPort(uint16_t base, uint8_t enable = 0x01) {
    Out(base, kIer, enable);
    In(base, kMsr);
    In(base, kLsr);
    In(base, kData);
    In(base, kIir);
    Out(base, kMcr, 0x0B);
  }
  static void Unmask(uint16_t mask_port, uint8_t bit) {
    OutPort(mask_port, static_cast<uint8_t>(InPort(mask_port) & ~bit));
  }
  static void Mask(uint16_t mask_port, uint8_t bit) {
    OutPort(mask_port, static_cast<uint8_t>(InPort(mask_port) | bit));
  }
  static uint8_t InService(uint16_t command_port) {
    OutPort(command_port, 0x0B);
    const uint8_t isr = InPort(command_port);
    OutPort(command_port, 0x0A);
    return isr;
  }
  static void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }

  TestHost host;
  FakeWire com1, com2, com3;
};

TEST_F(InterruptTest, Irq4ArrivesThroughVector0Ch) {
  seen.Bases = {0x3F8};
  SetIntVec(0x0C, ScanningHandler);
  SetIntVec(0x0B, [] { seen.Order.push_back(3); });
  OpenPort(0x3F8);
  Unmask(0x21, 0x10);
  com1.Type("a");
  Tick();
  EXPECT_EQ(seen.Received, "a");
  EXPECT_EQ(seen.Entries, 1);
  EXPECT_TRUE(seen.Order.empty());
  EXPECT_EQ(InService(0x20), 0x00);
}

struct CascadeCase {
  uint8_t MasterMask;
  uint8_t SlaveMask;
  bool Delivered;
};

TEST_F(InterruptTest, Irq10ArrivesThroughVector72hOnlyWithTheCascadeAndItsOwnBitOpen) {
  JumperSerialCard(3, 0x3E8, 10);
  seen.Bases = {0x3E8};
  seen.AcknowledgeSlave = true;
  SetIntVec(0x72, ScanningHandler);
  OpenPort(0x3E8);
  const CascadeCase cases[] = {
      {0xFF, 0xFF, false}, {0xFB, 0xFF, false}, {0xFF, 0xFB, false}, {0xFB, 0xFB, true}};
  for (const CascadeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.MasterMask} << " " << int{c.SlaveMask});
    OutPort(0x21, c.MasterMask);
    OutPort(0xA1, c.SlaveMask);
    seen.Received.clear();
    com3.Type("x");
    Ticks(3);
    EXPECT_EQ(seen.Received, c.Delivered ? "x" : "");
    // Nobody read it: clear the UART for the next case.
    In(0x3E8, kData);
  }
  EXPECT_EQ(InService(0x20), 0x00);
  EXPECT_EQ(InService(0xA0), 0x00);
}

TEST_F(InterruptTest, ASlaveInterruptNeedsTheEndOfInterruptOnBothControllers) {
  JumperSerialCard(3, 0x3E8, 10);
  seen.Bases = {0x3E8};
  seen.AcknowledgeSlave = true;
  seen.AcknowledgeMaster = false;  // forgets the master
  SetIntVec(0x72, ScanningHandler);
  OpenPort(0x3E8);
  Unmask(0x21, 0x04);
  Unmask(0xA1, 0x04);
  com3.Type("12");
  Ticks(5);
  EXPECT_EQ(seen.Received, "1");
  EXPECT_EQ(InService(0x20), 0x04);  // the cascade input stays in service
  EXPECT_EQ(InService(0xA0), 0x00);
  seen.AcknowledgeMaster = true;
  OutPort(0x20, kEoi);
  Ticks(5);
  EXPECT_EQ(seen.Received, "12");
}

TEST_F(InterruptTest, OnlyOut2LetsTheUartReachItsIrq) {
  seen.Bases = {0x3F8};
  SetIntVec(0x0C, ScanningHandler);
  OpenPort(0x3F8);
  Out(0x3F8, kMcr, 0x03);  // DTR and RTS, OUT2 off
  Unmask(0x21, 0x10);
  com1.Type("o");
  Ticks(3);
  EXPECT_EQ(seen.Entries, 0);
  EXPECT_EQ(In(0x3F8, kIir), 0x04);  // the UART has the cause all the same
  Out(0x3F8, kMcr, 0x0B);
  EXPECT_EQ(seen.Entries, 1);
  EXPECT_EQ(seen.Received, "o");
}

TEST_F(InterruptTest, AMaskedIrqWaitsUntilUnmaskedThenArrivesOnce) {
  seen.Bases = {0x3F8};
  SetIntVec(0x0C, ScanningHandler);
  OpenPort(0x3F8);
  com1.Type("m");
  Ticks(5);
  EXPECT_EQ(seen.Entries, 0);
  Unmask(0x21, 0x10);
  EXPECT_EQ(seen.Entries, 1);
  Ticks(5);
  EXPECT_EQ(seen.Entries, 1);
  EXPECT_EQ(seen.Received, "m");
}

TEST_F(InterruptTest, NothingArrivesWhileInterruptsAreDisabled) {
  seen.Bases = {0x3F8};
  SetIntVec(0x0C, ScanningHandler);
  OpenPort(0x3F8);
  Unmask(0x21, 0x10);
  Cli();
  com1.Type("c");
  Ticks(3);
  In(0x3F8, kMsr);
  Registers r;
  Intr(0x28, r);
  EXPECT_EQ(seen.Entries, 0);
  EXPECT_FALSE(InterruptsEnabled());
  Sti();
  EXPECT_EQ(seen.Entries, 1);
  EXPECT_EQ(seen.Received, "c");
  EXPECT_TRUE(InterruptsEnabled());
}

TEST_F(InterruptTest, AHandlerThatRescansUntilQuietSeesEachCauseOnce) {
  seen.Bases = {0x3F8};
  seen.ToSend = "hello";
  SetIntVec(0x0C, ScanningHandler);
  OpenPort(0x3F8, 0x0F);
  Unmask(0x21, 0x10);
  com1.Type("xy");
  com1.CarrierOn = false;
  Out(0x3F8, kIer, 0x0D);
  Out(0x3F8, kIer, 0x0F);  // start sending
  Ticks(20);
  EXPECT_EQ(seen.Received, "xy");
  EXPECT_EQ(com1.Sent, "hello");
  const auto count = [](const std::string& cause) {
    return std::count(seen.Causes.begin(), seen.Causes.end(), cause);
  };
  EXPECT_EQ(count("1016:4"), 2);
  EXPECT_EQ(count("1016:2"), 6);  // five bytes, then the one that finds nothing to send
  EXPECT_EQ(count("1016:0"), 1);
  EXPECT_EQ(seen.Causes.size(), 9u);
  const size_t entries = static_cast<size_t>(seen.Entries);
  Ticks(20);
  EXPECT_EQ(static_cast<size_t>(seen.Entries), entries);
}

TEST_F(InterruptTest, TwoPortsSharingAnIrqLoseNothing) {
  seen.Bases = {0x3F8, 0x3E8};
  SetIntVec(0x0C, ScanningHandler);
  OpenPort(0x3F8);
  OpenPort(0x3E8);
  Unmask(0x21, 0x10);
  com1.Type("ace");
  com3.Type("BDF");
  Ticks(20);
  std::string lower, upper;
  for (char c : seen.Received) (std::islower(static_cast<unsigned char>(c)) ? lower : upper) += c;
  EXPECT_EQ(lower, "ace");
  EXPECT_EQ(upper, "BDF");
  EXPECT_EQ(InService(0x20), 0x00);
}

TEST_F(InterruptTest, AnUnhookedVectorIsAcknowledgedByTheBios) {
  OpenPort(0x3F8);
  Unmask(0x21, 0x10);
  com1.Type("ab");
  Ticks(3);
  EXPECT_EQ(InService(0x20), 0x00);
  // The cause is still pending: its line never fell, so a handler hooked now hears of the
  // next byte only once the first has been read.
  seen.Bases = {0x3F8};
  SetIntVec(0x0C, ScanningHandler);
  Ticks(3);
  EXPECT_EQ(seen.Entries, 0);
  EXPECT_EQ(In(0x3F8, kData), 'a');
  Ticks(3);
  EXPECT_EQ(seen.Received, "b");
}

// Loopback makes a port's received-data cause appear at once, from inside a handler.
void Irq4Handler() {
  seen.Order.push_back(4);
  Out(0x2F8, kData, '3');  // IRQ 3: higher priority, may interrupt this handler
  Sti();
  In(0x3F8, kData);
  Out(0x3F8, kData, '4');  // IRQ 4 again: held off while this one is in service
  Sti();
  seen.Order.push_back(-4);
  Cli();
  In(0x3F8, kData);
  OutPort(0x20, kEoi);
}

void Irq3Handler() {
  seen.Order.push_back(3);
  In(0x2F8, kData);
  OutPort(0x20, kEoi);
}

TEST_F(InterruptTest, HigherPriorityNestsAndLowerOrEqualWaitsForTheEndOfInterrupt) {
  SetIntVec(0x0C, Irq4Handler);
  SetIntVec(0x0B, Irq3Handler);
  for (uint16_t base : {0x3F8, 0x2F8}) {
    OpenPort(base);
    Out(base, kMcr, 0x18);  // loopback with OUT2
  }
  Unmask(0x21, 0x18);
  Out(0x3F8, kData, '4');
  EXPECT_EQ(seen.Order, (std::vector<int>{4, 3, -4}));
  // Both pending at once: IRQ 3 goes first.
  seen.Order.clear();
  Cli();
  Out(0x3F8, kData, '4');
  Out(0x2F8, kData, '3');
  Sti();
  ASSERT_GE(seen.Order.size(), 2u);
  EXPECT_EQ(seen.Order[0], 3);
  EXPECT_EQ(seen.Order[1], 4);
}

TEST_F(InterruptTest, Irq2ArrivesAsIrq9AndTheBiosPassesItToVector0Ah) {
  JumperSerialCard(1, 0x3F8, 2);
  seen.Bases = {0x3F8};
  SetIntVec(0x0A, ScanningHandler);  // acknowledges the master only
  OpenPort(0x3F8);
  com1.Type("9");
  Tick();
  EXPECT_EQ(seen.Received, "9");
  EXPECT_EQ(InService(0x20), 0x00);
  EXPECT_EQ(InService(0xA0), 0x00);
}

TEST_F(InterruptTest, ReinitialisingTheMasterMovesItsVectorsAndOpensItsMask) {
  seen.Bases = {0x3F8};
  SetIntVec(0x54, ScanningHandler);
  OpenPort(0x3F8);
  Cli();
  OutPort(0x20, 0x11);  // ICW1: cascade, ICW4 follows
  OutPort(0x21, 0x50);  // ICW2: vectors 50h-57h
  OutPort(0x21, 0x04);  // ICW3
  OutPort(0x21, 0x01);  // ICW4
  EXPECT_EQ(InPort(0x21), 0x00);
  Sti();
  com1.Type("v");
  Tick();
  EXPECT_EQ(seen.Received, "v");
}

TEST_F(InterruptTest, UnansweredPortsReadFFh) {
  EXPECT_EQ(InPort(0x300), 0xFF);
  OutPort(0x300, 0x12);
  EXPECT_EQ(InPort(0x300), 0xFF);
}

TEST_F(InterruptTest, VectorsStartEmptyInEachRun) {
  SetIntVec(0x0C, ScanningHandler);
  EXPECT_EQ(GetIntVec(0x0C), ScanningHandler);
  StartRun();
  EXPECT_EQ(GetIntVec(0x0C), nullptr);
  EXPECT_TRUE(InterruptsEnabled());
}

}  // namespace
}  // namespace vek
