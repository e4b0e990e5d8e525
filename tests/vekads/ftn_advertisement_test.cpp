// An advertisement as echomail: its message holds every field as typed, and a message from
// the network gives back only what a caller could have typed, or no advertisement at all.
#include "vekads/ftn_advertisement.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

// The values stand in label order, so 24h is the one kHours indexes. Two of them hold backquote
// codes, which the message must carry as typed.
AdvertisementFields Fields() {
  return {"`!Vek `%BBS", "Sysop", "+1 555 0100", "24h", "33600", "`$Doors galore"};
}

// Both addresses share zone 21 and net 1, which lets the SEEN-BY line leave out the second net:
// 1/100 101.
FtnAdvertisementSender Sender() {
  FtnAdvertisementSender from;
  ParseFtnAddress("21:1/101", from.Address);
  ParseFtnAddress("21:1/100", from.Hub);
  from.Area = "VEKADS";
  from.Origin = "Board A";
  return from;
}

TEST(FtnAdvertisement, MessageHoldsTheKludgesATosserExpects) {
  const EchoBody body = AdvertisementEcho(Fields(), Sender(), 0x6a1b2c3d);
  const std::string text = EchoBodyText(body);
  EXPECT_TRUE(text.starts_with("AREA:VEKADS\r\x01MSGID: 21:1/101 6a1b2c3d\r")) << text;
  EXPECT_NE(text.find("\x01PID: vekads 2.00\r"), std::string::npos);
  EXPECT_NE(text.find("\x01TID: vekads 2.00\r"), std::string::npos);
  // The literal is split because a hex escape takes in each hex digit that follows: unsplit, the C
  // of CHRS would join the \x01.
  EXPECT_NE(text.find("\x01"
                      "CHRS: IBMPC 2\r"),
            std::string::npos);
  EXPECT_NE(text.find("\rBBS Name          : `!Vek `%BBS\r"), std::string::npos);
  EXPECT_TRUE(
      text.ends_with("\r--- vekads 2.00\r * Origin: Board A (21:1/101)\r"
                     "SEEN-BY: 1/100 101\r\x01PATH: 1/101\r"))
      << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);  // CR line ends only
}

TEST(FtnAdvertisement, SeenByNamesTheNetOfABoardOutsideTheHubs) {
  FtnAdvertisementSender from = Sender();
  // With net 7 against the hub's net 1 the node can no longer be shortened and must be written as
  // 7/101, after 1/100.
  from.Address.Net = 7;
  EXPECT_EQ(AdvertisementEcho(Fields(), from, 1).SeenBy, std::vector<std::string>{"1/100 7/101"});
}

TEST(FtnAdvertisement, ReadsBackWhatWasWritten) {
  ReceivedAdvertisement ad;
  std::string why;
  // The body goes through the flat text and back, so EchoBodyText and SplitEchoBody have to agree
  // as well.
  ASSERT_TRUE(ReadAdvertisementEcho(
      SplitEchoBody(EchoBodyText(AdvertisementEcho(Fields(), Sender(), 0x6a1b2c3d))), ad, why))
      << why;
  EXPECT_EQ(ad.Typed, Fields());
  EXPECT_EQ(ad.MsgId, "21:1/101 6a1b2c3d");
  EXPECT_EQ(ad.Origin, "Board A (21:1/101)");
}

// A field keeps tab and the printable characters, a full stop for any other byte, nothing
// after a semicolon and at most 255 characters, as the door's line input does.
TEST(FtnAdvertisement, FieldsKeepOnlyWhatTheLineInputKeeps) {
  struct Case {
    std::string Sent;
    std::string Kept;
  };
  // The length 9 carries the string past its NUL. In the last case the control byte is character
  // 255 and becomes the full stop, so the z, character 256, is dropped: a replaced byte counts
  // towards the limit.
  const Case cases[] = {
      {"plain", "plain"},
      {"tab\there", "tab\there"},
      {std::string("nul\0bell\a", 9), "nul.bell."},
      {"\x1b[2Jclear", ".[2Jclear"},
      {"del\x7f high\xb0\xff", "del. high.."},
      {"before;after", "before"},
      {std::string(300, 'x'), std::string(255, 'x')},
      {std::string(254, 'x') + "\x01z", std::string(254, 'x') + "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedLine(c.Sent), c.Kept) << c.Sent;
    AdvertisementFields fields = Fields();
    EchoBody body = AdvertisementEcho(fields, Sender(), 1);
    // The raw value goes in after the message is built, so the reading side has to reduce it. The
    // field lines come first in Lines, in label order, so kHours finds its own.
    body.Lines[kHours] = std::string(kAdvertisementLabels[kHours]) + c.Sent;
    ReceivedAdvertisement ad;
    std::string why;
    ASSERT_TRUE(ReadAdvertisementEcho(body, ad, why)) << why;
    EXPECT_EQ(ad.Typed[kHours], c.Kept);
  }
}

TEST(FtnAdvertisement, MessagesThatHoldNoAdvertisement) {
  struct Case {
    std::string_view What;
    void (*Change)(EchoBody&);
  };
  // Each change spoils one thing in an otherwise good body. Turning B into b shows that labels are
  // matched by case too.
  const Case cases[] = {
      {"no MSGID", [](EchoBody& b) { b.Kludges.erase(b.Kludges.begin()); }},
      {"a field missing", [](EchoBody& b) { b.Lines.erase(b.Lines.begin() + kHours); }},
      {"fields swapped", [](EchoBody& b) { std::swap(b.Lines[0], b.Lines[1]); }},
      {"text first", [](EchoBody& b) { b.Lines.insert(b.Lines.begin(), "Hello all"); }},
      {"ends early", [](EchoBody& b) { b.Lines.resize(3); }},
      {"label changed", [](EchoBody& b) { b.Lines[kBaudRates][0] = 'b'; }},
  };
  for (const Case& c : cases) {
    EchoBody body = AdvertisementEcho(Fields(), Sender(), 1);
    c.Change(body);
    ReceivedAdvertisement ad;
    std::string why;
    EXPECT_FALSE(ReadAdvertisementEcho(body, ad, why)) << c.What;
    EXPECT_FALSE(why.empty()) << c.What;
  }
}

TEST(FtnAdvertisement, BlankLinesBeforeTheFieldsAndLinesAfterThemAreNoHarm) {
  EchoBody body = AdvertisementEcho(Fields(), Sender(), 1);
  body.Lines.insert(body.Lines.begin(), "");
  // With the blank line at 0 the six fields stand at 1 to 6, so index 7 puts the remark straight
  // after the last field, before the origin line.
  body.Lines.insert(body.Lines.begin() + 7, "a remark a tosser added");
  ReceivedAdvertisement ad;
  std::string why;
  ASSERT_TRUE(ReadAdvertisementEcho(body, ad, why)) << why;
  EXPECT_EQ(ad.Typed, Fields());
  EXPECT_EQ(ad.Origin, "Board A (21:1/101)");
}

}  // namespace
}  // namespace vek
