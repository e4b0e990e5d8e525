#include "host/telnet_filter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "tests/support/readable_text.h"

namespace vek {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY.
constexpr std::string_view kOffers = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00"sv;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The filter once the door's own offers have gone out.
struct Filtered {
  Filtered() {
    std::string offers;
    filter.TakeReplies(offers);
    EXPECT_EQ(offers, kOffers);
  }
  // Feeds the caller's bytes in pieces of the given size (0: all at once).
  void Feed(std::string_view bytes, size_t piece = 0) {
    if (piece == 0) piece = bytes.size() + 1;
    for (size_t at = 0; at < bytes.size(); at += piece)
      filter.FromCaller(Bytes(bytes.substr(at, piece)), data, reply);
  }
  TelnetFilter filter;
  std::string data;
  std::string reply;
};

struct FromCallerCase {
  const char* Name;
  std::string Sent;
  std::string Data;
  std::string Reply;
  friend void PrintTo(const FromCallerCase& c, std::ostream* out) {
    *out << ReadableText(c.Sent) << " gives " << ReadableText(c.Data);
  }
};

const FromCallerCase kFromCaller[] = {
    {"PlainText", "Ann Lee\r", "Ann Lee\r", ""},
    {"DoubledIacIsOneFF",
     "a\xff\xff"
     "b",
     "a\xff"
     "b",
     ""},
    {"CommandsVanish",
     "a\xff\xf1"
     "b\xff\xf4\xff\xf6"
     "c",
     "abc", ""},
    {"TerminalTypeSubnegotiationVanishes", "\xff\xfa\x18\x00xterm\xff\xf0ok"s, "ok", ""},
    {"WindowSizeWithDoubledIacInsideVanishes", "\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0!"s, "!",
     ""},
    {"UnknownDoIsRefused", "\xff\xfd\x1fx", "x", "\xff\xfc\x1f"},
    {"UnknownWillIsRefused", "\xff\xfb\x18x", "x", "\xff\xfe\x18"},
    {"AnAnswerToTheOffersIsTakenQuietly", "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00"s, "",
     ""},
    {"AskingForWhatTheDoorDoesIsAgreed", "\xff\xfb\x03", "", "\xff\xfd\x03"},
    {"UnaskedCompressionLeavesTheBytesPlain", "\xff\xfa\x56\xff\xf0hello\xff\xfd\x1f", "hello",
     "\xff\xfc\x1f"},
    {"UnaskedCompressionCutShortLeavesTheBytesPlain", "\xff\xfa\x56\x01\xff\xfahi\xff\xf0ok", "ok",
     ""},
    {"CrLfIsOneCr", "Y\r\nN\r\n", "Y\rN\r", ""},
    {"CrNulIsOneCr", "Y\r\0N\r\0"s, "Y\rN\r", ""},
    {"OnlyTheByteRightAfterCrGoes", "\r\r\n\n\0"s, "\r\r\n\0"s, ""},
    {"ACommandBetweenCrAndLfChangesNothing", "\r\xff\xf1\n", "\r", ""},
};

class TelnetFromCallerTest : public testing::TestWithParam<FromCallerCase> {};

TEST_P(TelnetFromCallerTest, KeepsOnlyTheCallersData) {
  Filtered f;
  f.Feed(GetParam().Sent);
  EXPECT_EQ(f.data, GetParam().Data);
  EXPECT_EQ(f.reply, GetParam().Reply);
}

// Split at every byte, and at every single point, the result is the same as whole.
TEST_P(TelnetFromCallerTest, GivesTheSameSplitAnywhere) {
  const std::string& sent = GetParam().Sent;
  {
    Filtered f;
    f.Feed(sent, 1);
    EXPECT_EQ(f.data, GetParam().Data) << "byte by byte";
    EXPECT_EQ(f.reply, GetParam().Reply) << "byte by byte";
  }
  for (size_t at = 1; at < sent.size(); ++at) {
    Filtered f;
    f.Feed(sent.substr(0, at));
    f.Feed(sent.substr(at));
    EXPECT_EQ(f.data, GetParam().Data) << "split at " << at;
    EXPECT_EQ(f.reply, GetParam().Reply) << "split at " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TelnetFromCallerTest, testing::ValuesIn(kFromCaller),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TelnetFilterTest, DoublesFFOnTheWayOutAndLeavesTheRest) {
  Filtered f;
  std::string out;
  f.filter.ToCaller(Bytes("\x1b[1;33m\xdb\xff\r\n\xff\xff"), out);
  EXPECT_EQ(out, "\x1b[1;33m\xdb\xff\xff\r\n\xff\xff\xff\xff");
}

// The first bytes the door sends carry its offers in front.
TEST(TelnetFilterTest, TheOffersGoOutFirst) {
  TelnetFilter filter;
  std::string out;
  filter.ToCaller(Bytes("menu"), out);
  EXPECT_EQ(out, std::string(kOffers) + "menu");
}

// A subnegotiation that never ends swallows everything until its end, however long, and the
// data after it arrives.
TEST(TelnetFilterTest, AnEndlessSubnegotiationNeverLeaksIntoTheData) {
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{0}}) {
    Filtered f;
    std::string sent = "a\xff\xfa\x18";
    for (int i = 0; i < 100'000; ++i) sent += (i % 1000 == 0) ? "\xff\xff" : "x";
    sent +=
        "\xff\xf0"
        "b";
    f.Feed(sent, piece);
    EXPECT_EQ(f.data, "ab") << "pieces of " << piece;
  }
}

TEST(TelnetFilterTest, AFloodOfRequestsIsAnsweredOnceEach) {
  Filtered f;
  std::string sent;
  for (int i = 0; i < 10'000; ++i) sent += "\xff\xfd\xc8";  // DO an option nobody knows
  f.Feed(sent, 512);
  EXPECT_EQ(f.data, "");
  EXPECT_EQ(f.reply.size(), 3u * 10'000);
  EXPECT_EQ(f.reply.substr(0, 3), "\xff\xfc\xc8");
}

}  // namespace
}  // namespace vek
