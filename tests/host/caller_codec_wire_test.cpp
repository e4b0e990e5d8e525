// The machine's view of a wire whose far end speaks telnet or UTF-8: CP437 bytes both ways,
// the protocol kept to the wire, nothing lost or cut in half when the line is full.
#include "host/caller_codec_wire.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_wire.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

using namespace std::string_literals;

constexpr char kOffers[] = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00";
const std::string kOffersText(kOffers, sizeof kOffers - 1);

TEST(CallerCodecWireTest, TelnetOffersGoOutAtOnceAndCommandsNeverArrive) {
  FakeWire line;
  CallerCodecWire wire(line, true, false);
  EXPECT_EQ(line.Sent, kOffersText);
  line.Type(
      "\xff\xfd\x01\xff\xfd\x1f"
      "A\r\0\xff\xff"s);
  EXPECT_EQ(ReceiveAll(wire), "A\r\xff");
  EXPECT_EQ(line.Sent, kOffersText + "\xff\xfc\x1f") << "the unknown option refused";
  EXPECT_EQ(TransmitText(wire, "\xdb\xff\r\n"), 4u);
  EXPECT_EQ(line.Sent, kOffersText + "\xff\xfc\x1f\xdb\xff\xff\r\n");
}

// UTF-8 next to the door, telnet next to the wire: an accented letter typed through telnet
// arrives as its CP437 byte, and the door's drawing leaves as characters.
TEST(CallerCodecWireTest, TelnetAndUtf8Together) {
  FakeWire line;
  CallerCodecWire wire(line, true, true);
  line.Sent.clear();
  // A doubled IAC is one 0xFF for the decoder, which is no UTF-8: each bad byte is a "?".
  line.Type("Caf\xc3\xff\xff\xa9!");
  EXPECT_EQ(ReceiveAll(wire), std::string("Caf") + "???" + "!");
  line.Type("\xc3\xa9\xff\xf1\r\n");
  EXPECT_EQ(ReceiveAll(wire), "\x82\r");
  EXPECT_EQ(TransmitText(wire, "\xc9\xcd\xbb\xff"), 4u);
  EXPECT_EQ(line.Sent, "\u2554\u2550\u2557\u00a0");
}

TEST(CallerCodecWireTest, Utf8AloneLeavesTheBytesOfTheProtocolAlone) {
  FakeWire line;
  CallerCodecWire wire(line, false, true);
  EXPECT_EQ(line.Sent, "");
  line.Type("\xe2\x95\x94\xff");
  EXPECT_EQ(ReceiveAll(wire), "\xc9?");
  EXPECT_EQ(TransmitText(wire, "\x1b[0m\x82"), 5u);
  EXPECT_EQ(line.Sent, "\x1b[0m\u00e9");
}

// A line with room for part of a character takes the rest when it has room again, before
// anything else; meanwhile the door is held back and sees the line busy.
TEST(CallerCodecWireTest, AFullLineGetsTheRestOfACharacterFirst) {
  FakeWire line;
  CallerCodecWire wire(line, false, true);
  line.Room = 1;
  EXPECT_EQ(TransmitText(wire, "\xc9"), 1u);
  EXPECT_EQ(line.Sent, "\xe2");
  EXPECT_FALSE(wire.TransmitEmpty());
  EXPECT_EQ(TransmitText(wire, "A"), 0u);
  wire.PurgeTransmit();
  EXPECT_EQ(TransmitText(wire, "A"), 0u) << "a purge never cuts a character in half";
  line.Room = FakeWire::kUnlimited;
  EXPECT_EQ(TransmitText(wire, "A"), 1u);
  EXPECT_EQ(line.Sent, "\u2554A");
  EXPECT_TRUE(wire.TransmitEmpty());
}

// A flood comes through in small pieces: what the wire holds for the door stays small.
TEST(CallerCodecWireTest, ReceivesAFloodPieceByPiece) {
  FakeWire line;
  CallerCodecWire wire(line, true, true);
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "\xc3\xa9\xff\xfb\xc8";  // é, then WILL an unknown
  line.Type(flood);
  std::string got;
  uint8_t byte = 0;
  while (wire.Receive(&byte, 1) == 1) got.push_back(static_cast<char>(byte));
  EXPECT_EQ(got, std::string(20000, '\x82'));
  EXPECT_TRUE(line.Incoming.empty());
}

// A caller who asks and asks and never reads what comes back: the answers waiting for the
// line stay within a bound, and the keys between the questions still arrive.
TEST(CallerCodecWireTest, AnswersToACallerWhoNeverReadsStayBounded) {
  FakeWire line;
  CallerCodecWire wire(line, true, false);
  line.Sent.clear();
  line.Room = 0;
  std::string flood;
  for (int i = 0; i < 100000; ++i) flood += "\xff\xfd\x1f";  // DO an option the door refuses
  line.Type(flood + "k");
  std::string got;
  for (int turn = 0; turn < 100000 && got.empty(); ++turn) got += ReceiveAll(wire);
  line.Room = FakeWire::kUnlimited;
  wire.Flush();
  EXPECT_EQ(got, "k");
  EXPECT_LT(line.Sent.size(), 8192u) << "answers piled up for a caller who reads nothing";
}

TEST(CallerCodecWireTest, PurgingTheReceiveSideDropsWhatWasDecoded) {
  FakeWire line;
  CallerCodecWire wire(line, false, true);
  line.Type("abc");
  uint8_t byte = 0;
  ASSERT_EQ(wire.Receive(&byte, 1), 1u);
  wire.PurgeReceive();
  line.Type("d");
  EXPECT_EQ(ReceiveAll(wire), "d");
  EXPECT_EQ(line.ReceivePurges, 1);
}

}  // namespace
}  // namespace vek
