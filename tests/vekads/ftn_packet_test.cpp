// FTN packets: the header's bytes where FSC-0039/0048 readers look for them, messages written
// and read back, and packets from elsewhere damaged in each way a reader must survive.
#include "vekads/ftn_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// Month counts from 1 here, while the packet holds it from 0: December is 12 in the struct and 11
// in the bytes.
FtnPacketHeader Header() {
  FtnPacketHeader header;
  ParseFtnAddress("21:1/101", header.Orig);
  ParseFtnAddress("21:1/100", header.Dest);
  header.Password = "PK101";
  header.Time = {2026, 12, 26, 7, 45, 51};
  return header;
}

FtnMessage Message(std::string text) {
  FtnMessage message;
  message.Orig = {21, 1, 101, 0};
  message.Dest = {21, 1, 100, 0};
  message.DateTime = FtnMessageDate({2026, 12, 26, 7, 45, 51});
  message.To = "All";
  message.From = "Sysop 101";
  message.Subject = "Vek BBS";
  message.Text = std::move(text);
  return message;
}

// Header, messages, then the two-byte end mark, which the damage tests cut off again.
std::string Packet(const std::vector<FtnMessage>& messages) {
  std::string packet = FtnPacketHeaderBytes(Header());
  for (const FtnMessage& message : messages) AppendFtnMessage(packet, message);
  AppendFtnPacketEnd(packet);
  return packet;
}

// Reads a little-endian word. The casts to uint8_t matter where char is signed: 2026 is stored as
// EA 07, and an EA widened as a negative char would set the high bits and spoil the result.
uint16_t WordAt(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

TEST(FtnAddress, ReadsAndWritesTheForms) {
  struct Case {
    std::string_view Text;
    bool Valid;
    FtnAddress Address;
    std::string_view Written;
  };
  // A point of 0 and the domain after @ are read but not written back. 65536 is refused as one
  // more than 16 bits hold.
  const Case cases[] = {
      {"21:1/101", true, {21, 1, 101, 0}, "21:1/101"},
      {"21:1/101.0", true, {21, 1, 101, 0}, "21:1/101"},
      {"2:5020/1042.7", true, {2, 5020, 1042, 7}, "2:5020/1042.7"},
      {"21:1/100@fidonet", true, {21, 1, 100, 0}, "21:1/100"},
      {"21:1/65536", false, {}, ""},
      {"1/101", false, {}, ""},
      {"21:1/", false, {}, ""},
      {"21:/101", false, {}, ""},
      {"21:1/1x", false, {}, ""},
      {"21:1/101.", false, {}, ""},
      {"-1:1/101", false, {}, ""},
      {"", false, {}, ""},
  };
  for (const Case& c : cases) {
    FtnAddress address;
    EXPECT_EQ(ParseFtnAddress(c.Text, address), c.Valid) << c.Text;
    if (!c.Valid) continue;
    EXPECT_EQ(address, c.Address) << c.Text;
    EXPECT_EQ(FtnAddressText(address), c.Written);
  }
}

TEST(FtnPacket, HeaderBytesAreWhereTypeTwoPlusReadersLook) {
  const std::string h = FtnPacketHeaderBytes(Header());
  ASSERT_EQ(h.size(), kFtnHeaderSize);
  EXPECT_EQ(WordAt(h, 0), 101);   // orig node
  EXPECT_EQ(WordAt(h, 2), 100);   // dest node
  EXPECT_EQ(WordAt(h, 4), 2026);  // year
  EXPECT_EQ(WordAt(h, 6), 11);    // month, from 0
  EXPECT_EQ(WordAt(h, 18), 2);    // packet type
  EXPECT_EQ(WordAt(h, 20), 1);    // orig net
  EXPECT_EQ(WordAt(h, 22), 1);    // dest net
  // The field is eight bytes filled up with NULs; the explicit length keeps them in the expected
  // string, which would otherwise end after PK101.
  EXPECT_EQ(h.substr(26, 8), std::string("PK101\0\0\0", 8));
  EXPECT_EQ(WordAt(h, 34), 21);      // zones for FTS-0001 readers
  EXPECT_EQ(WordAt(h, 40), 0x0100);  // the capability word's byte-swapped copy
  EXPECT_EQ(WordAt(h, 44), 0x0001);  // capability word: type 2+
  EXPECT_EQ(WordAt(h, 46), 21);
  EXPECT_EQ(WordAt(h, 48), 21);
  EXPECT_EQ(FtnMessageDate({2026, 12, 26, 7, 45, 51}), "26 Dec 26  07:45:51");
}

TEST(FtnPacket, MessagesReadBackAsWritten) {
  FtnMessage long_names = Message("line\r");
  // Names too long for their fields are cut, not refused: 50 characters come back as 35 and 100 as
  // 71. The empty message after them must still read, so the cut has to leave the packet in step.
  long_names.To = std::string(50, 'T');
  long_names.Subject = std::string(100, 'S');
  const std::string packet =
      Packet({Message("AREA:VEKADS\r\x01MSGID: 21:1/101 1\rhello\r"), long_names, Message("")});
  FtnPacketReader reader(packet);
  FtnPacketHeader header;
  std::string why;
  ASSERT_TRUE(reader.ReadHeader(header, why)) << why;
  EXPECT_TRUE(header.TypeTwoPlus);
  EXPECT_EQ(FtnAddressText(header.Orig), "21:1/101");
  EXPECT_EQ(FtnAddressText(header.Dest), "21:1/100");
  EXPECT_EQ(header.Password, "PK101");
  EXPECT_EQ(header.Time.Month, 12);
  std::vector<FtnMessage> read;
  FtnMessage message;
  FtnPacketReader::Item item;
  // The loop stops at the end mark and at damage alike, so the kind of the last item is checked
  // before the messages are.
  while ((item = reader.Next(message, why)) == FtnPacketReader::Item::kMessage)
    read.push_back(message);
  ASSERT_EQ(item, FtnPacketReader::Item::kEnd) << why;
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].Text, "AREA:VEKADS\r\x01MSGID: 21:1/101 1\rhello\r");
  EXPECT_EQ(read[0].From, "Sysop 101");
  EXPECT_EQ(read[0].DateTime, "26 Dec 26  07:45:51");
  EXPECT_EQ(read[1].To, std::string(35, 'T'));
  EXPECT_EQ(read[1].Subject, std::string(71, 'S'));
  EXPECT_EQ(read[2].Text, "");
}

// For a sender with a point the header's usual net word holds 0xFFFF, and the reader must still
// put 21:1/101.7 together again. A bare header is enough, as no message is read.
TEST(FtnPacket, PointSenderTakesItsNetFromAuxNet) {
  FtnPacketHeader written = Header();
  written.Orig = {21, 1, 101, 7};
  const std::string h = FtnPacketHeaderBytes(written);
  EXPECT_EQ(WordAt(h, 20), 0xFFFF);
  FtnPacketReader reader(h);
  FtnPacketHeader header;
  std::string why;
  ASSERT_TRUE(reader.ReadHeader(header, why));
  EXPECT_EQ(header.Orig, written.Orig);
}

TEST(FtnPacket, PlainTypeTwoTakesTheZonesOfFtsZeroOne) {
  std::string h = FtnPacketHeaderBytes(Header());
  // The byte-swapped copy at 40 stays 0x0100, so the two words now disagree and the header must
  // count as plain type 2. The reader then takes zone 21 and not the 99 at 46.
  h[44] = h[45] = 0;  // no capability word
  h[46] = 99;         // a zone a type 2+ reader would take
  FtnPacketReader reader(h);
  FtnPacketHeader header;
  std::string why;
  ASSERT_TRUE(reader.ReadHeader(header, why));
  EXPECT_FALSE(header.TypeTwoPlus);
  EXPECT_EQ(header.Orig.Zone, 21);
}

TEST(FtnPacket, DamagedPacketsSayWhy) {
  const std::string good = Packet({Message("AREA:VEKADS\rtext\r")});
  const size_t message_start = kFtnHeaderSize;
  struct Case {
    std::string_view What;
    std::string Bytes;
    bool HeaderReads;
  };
  std::string wrong_type = good;
  wrong_type[18] = 3;
  std::string bad_message_type = good;
  bad_message_type[message_start] = 7;
  std::string long_date = good;
  // The date follows the 14 fixed bytes at the start of a message, so the insertion lands in it
  // and makes it overrun its field.
  long_date.insert(message_start + 14, 30, 'x');
  // Half an end leaves one byte of the end mark. The cut of 5 takes both its bytes, the NUL that
  // closes the text and the last two characters, so the text runs out unclosed. HeaderReads
  // separates packets refused at once from those that fail at a later item.
  const Case cases[] = {
      {"empty", "", false},
      {"header cut", good.substr(0, 40), false},
      {"packet type 3", wrong_type, false},
      {"no end", good.substr(0, good.size() - 2), true},
      {"half an end", good.substr(0, good.size() - 1), true},
      {"cut in the message header", good.substr(0, message_start + 9), true},
      {"cut in the text", good.substr(0, good.size() - 5), true},
      {"message type 7", bad_message_type, true},
      {"date too long", long_date, true},
  };
  for (const Case& c : cases) {
    FtnPacketReader reader(c.Bytes);
    FtnPacketHeader header;
    std::string why;
    ASSERT_EQ(reader.ReadHeader(header, why), c.HeaderReads) << c.What;
    if (!c.HeaderReads) {
      EXPECT_FALSE(why.empty()) << c.What;
      continue;
    }
    FtnMessage message;
    FtnPacketReader::Item item;
    // A packet without its end still gives its one good message first, so the loop goes on until
    // something other than a message comes.
    while ((item = reader.Next(message, why)) == FtnPacketReader::Item::kMessage) {
    }
    EXPECT_EQ(item, FtnPacketReader::Item::kDamaged) << c.What;
    EXPECT_FALSE(why.empty()) << c.What;
  }
}

TEST(FtnPacket, TextPastTheLimitIsPassedOverNotKept) {
  // The first message is one character past the limit. It still counts as an item, and the reader
  // must then stand at the start of the second.
  const std::string packet =
      Packet({Message(std::string(kFtnMaxMessageText + 1, 'x')), Message("AREA:VEKADS\rsmall\r")});
  FtnPacketReader reader(packet);
  FtnPacketHeader header;
  std::string why;
  ASSERT_TRUE(reader.ReadHeader(header, why));
  FtnMessage message;
  ASSERT_EQ(reader.Next(message, why), FtnPacketReader::Item::kMessage);
  EXPECT_TRUE(message.TooLong);
  EXPECT_TRUE(message.Text.empty());
  ASSERT_EQ(reader.Next(message, why), FtnPacketReader::Item::kMessage);
  // The same message object is used again, so Next has to clear the flag the long one left.
  EXPECT_FALSE(message.TooLong);
  EXPECT_EQ(message.Text, "AREA:VEKADS\rsmall\r");
  EXPECT_EQ(reader.Next(message, why), FtnPacketReader::Item::kEnd);
}

TEST(EchoBody, WrittenWithCrAndTakenApart) {
  EchoBody body;
  body.Area = "VEKADS";
  body.Kludges = {"MSGID: 21:1/101 6a1b2c3d", "PID: vekads 2.00", "CHRS: IBMPC 2"};
  body.Lines = {"one", "", "--- vekads 2.00", " * Origin: Board (21:1/101)"};
  body.SeenBy = {"1/100 101"};
  body.Path = {"1/101"};
  const std::string text = EchoBodyText(body);
  // The control bytes are added in writing: kludges and PATH get \x01, SEEN-BY none. CHRS starts a
  // new literal so that its C is not read as a hex digit of the escape.
  EXPECT_EQ(text,
            "AREA:VEKADS\r\x01MSGID: 21:1/101 6a1b2c3d\r\x01PID: vekads 2.00\r"
            "\x01"
            "CHRS: IBMPC 2\rone\r\r--- vekads 2.00\r * Origin: Board (21:1/101)\r"
            "SEEN-BY: 1/100 101\r\x01PATH: 1/101\r");
  const EchoBody back = SplitEchoBody(text);
  EXPECT_EQ(back.Area, body.Area);
  EXPECT_EQ(back.Kludges, body.Kludges);
  EXPECT_EQ(back.Lines, body.Lines);
  EXPECT_EQ(back.SeenBy, body.SeenBy);
  EXPECT_EQ(back.Path, body.Path);
  EXPECT_EQ(KludgeValue(back, "MSGID"), "21:1/101 6a1b2c3d");
  // The key must match in full: MSG does not find MSGID.
  EXPECT_EQ(KludgeValue(back, "MSG"), "");
}

TEST(EchoBody, LineEndsOfOtherWritersAndKludgesAfterTheText) {
  struct Case {
    std::string_view Text;
    std::vector<std::string> Lines;
    std::vector<std::string> Kludges;
  };
  // CR LF, LF and a missing last line end give the same two lines. A control line is a kludge only
  // before the text; later it stays among the lines with its \x01. AREA counts only on the first
  // line.
  const Case cases[] = {
      {"AREA:X\r\na\r\nb", {"a", "b"}, {}},
      {"AREA:X\na\nb\n", {"a", "b"}, {}},
      {"AREA:X\r\x01K: 1\ra\r\x01Via 1/100\r", {"a", "\x01Via 1/100"}, {"K: 1"}},
      {"no area\rAREA:X\r", {"no area", "AREA:X"}, {}},
  };
  for (const Case& c : cases) {
    const EchoBody body = SplitEchoBody(c.Text);
    EXPECT_EQ(body.Lines, c.Lines) << c.Text;
    EXPECT_EQ(body.Kludges, c.Kludges) << c.Text;
  }
}

}  // namespace
}  // namespace vek
