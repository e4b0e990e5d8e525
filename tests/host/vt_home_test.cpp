// A VT-style caller's terminal: each clear screen the door sends is followed by a cursor home,
// wherever the door's writes split the sequence; every other byte goes as it came.
#include "host/vt_home.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "host/caller_codec_wire.h"
#include "tests/support/fake_wire.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

std::string Homed(const std::vector<std::string>& writes) {
  VtHome vt;
  std::string out;
  for (const std::string& write : writes)
    vt.ToCaller(std::span(reinterpret_cast<const uint8_t*>(write.data()), write.size()), out);
  return out;
}

TEST(VtHomeTest, EachClearScreenIsFollowedByAHome) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    std::string sent;
  };
  const Case cases[] = {
      {"one clear", {"\x1b[2J"}, "\x1b[2J\x1b[H"},
      {"between text", {"a\x1b[2Jb\x1b[2Jc"}, "a\x1b[2J\x1b[Hb\x1b[2J\x1b[Hc"},
      {"split byte by byte", {"\x1b", "[", "2", "J", "x"}, "\x1b[2J\x1b[Hx"},
      {"a second ESC starts it again", {"\x1b\x1b[2J"}, "\x1b\x1b[2J\x1b[H"},
      {"other sequences as they are",
       {"\x1b[2K\x1b[22J\x1b[0;2J\x1b[H"},
       "\x1b[2K\x1b[22J\x1b[0;2J\x1b[H"},
      {"a cut sequence, then text", {"\x1b[2", "J"}, "\x1b[2J\x1b[H"},
      {"no clear", {"Vek-BBS\r\n"}, "Vek-BBS\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Homed(c.writes), c.sent) << c.what;
}

// Next to the door: the home goes through UTF-8 and telnet as any of the door's bytes.
TEST(VtHomeTest, TheCodecWireHomesOnlyWithVt) {
  for (const bool vt : {false, true}) {
    FakeWire line;
    CallerCodecWire wire(line, true, true, vt);
    line.Sent.clear();
    EXPECT_EQ(TransmitText(wire, "\x1b[2J\xdb"), 5u);
    EXPECT_EQ(line.Sent, vt ? "\x1b[2J\x1b[H\u2588" : "\x1b[2J\u2588");
  }
}

}  // namespace
}  // namespace vek
