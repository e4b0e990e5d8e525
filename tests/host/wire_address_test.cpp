#include "host/wire_address.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

TEST(WireAddressTest, ReadsEachKindIntoItsParts) {
  const struct {
    const char* Text;
    WireKind Kind;
    const char* Path;
    int Descriptor;
    const char* Host;
    const char* Port;
  } kCases[] = {
      {"tty:/dev/ttyUSB0", WireKind::Tty, "/dev/ttyUSB0", -1, "", ""},
      {"tty:relative/path", WireKind::Tty, "relative/path", -1, "", ""},
      {"fd:0", WireKind::Descriptor, "", 0, "", ""},
      {"fd:017", WireKind::Descriptor, "", 17, "", ""},
      {"fd:1048576", WireKind::Descriptor, "", 1 << 20, "", ""},
      {"stdio", WireKind::Stdio, "", -1, "", ""},
      {"tcp:127.0.0.1:2323", WireKind::Tcp, "", -1, "127.0.0.1", "2323"},
      {"tcp:[::1]:23", WireKind::Tcp, "", -1, "::1", "23"},
      {"tcp:bbs.local:65535", WireKind::Tcp, "", -1, "bbs.local", "65535"},
      {"unix:/run/bbs/door.sock", WireKind::Unix, "/run/bbs/door.sock", -1, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    std::string reason = "old";
    const std::optional<WireAddress> wire = ReadWireAddress(c.Text, reason);
    ASSERT_TRUE(wire.has_value()) << reason;
    EXPECT_EQ(reason, "");
    EXPECT_EQ(wire->Kind, c.Kind);
    EXPECT_EQ(wire->Text, c.Text);
    EXPECT_EQ(wire->Path, c.Path);
    EXPECT_EQ(wire->Descriptor, c.Descriptor);
    EXPECT_EQ(wire->Host, c.Host);
    EXPECT_EQ(wire->Port, c.Port);
  }
}

TEST(WireAddressTest, RefusesWhatIsNoWireSayingWhy) {
  const std::string forms = "a wire is tty:PATH, fd:N, stdio, tcp:HOST:PORT or unix:PATH";
  const struct {
    const char* Text;
    std::string Reason;
  } kCases[] = {
      {"", forms},
      {"modem", forms},
      {"STDIO", forms},
      {"stdiox", forms},
      {"socket:1", forms},
      {"tty:", "the path is missing"},
      {"unix:", "the path is missing"},
      {"fd:", "not a descriptor number"},
      {"fd:x", "not a descriptor number"},
      {"fd:-1", "not a descriptor number"},
      {"fd:3x", "not a descriptor number"},
      {"fd:1048577", "not a descriptor number"},
      {"fd:99999999999999999999", "not a descriptor number"},
      {"tcp:", "not HOST:PORT with a port of 1 to 65535"},
      {"tcp:localhost", "not HOST:PORT with a port of 1 to 65535"},
      {"tcp::23", "not HOST:PORT with a port of 1 to 65535"},
      {"tcp:[]:23", "not HOST:PORT with a port of 1 to 65535"},
      {"tcp:localhost:0", "not HOST:PORT with a port of 1 to 65535"},
      {"tcp:localhost:65536", "not HOST:PORT with a port of 1 to 65535"},
      {"tcp:localhost:23x", "not HOST:PORT with a port of 1 to 65535"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    std::string reason;
    EXPECT_FALSE(ReadWireAddress(c.Text, reason).has_value());
    EXPECT_EQ(reason, c.Reason);
  }
  EXPECT_EQ(WireForms(), forms);
}

}  // namespace
}  // namespace vek
