// A COM port's wire as the command line writes it, read once into its kind and its parts:
//
//   tty:PATH        a serial device or a pty
//   fd:N            an inherited descriptor (0 to 1048576)
//   stdio           standard input and output
//   tcp:HOST:PORT   a socket the door connects to; an IPv6 host in brackets ([::1]:23)
//   unix:PATH       the same over a Unix socket
//
// Each kind is one row of a table (its prefix, how it is written, how its parts are read and
// how it is opened), which the options, the wires and the screen log all read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek {

enum class WireKind { Tty, Descriptor, Stdio, Tcp, Unix };

struct WireAddress {
  WireKind Kind = WireKind::Stdio;
  std::string Text;        // as written, for messages
  std::string Path;        // tty:, unix:
  int Descriptor = -1;     // fd:
  std::string Host, Port;  // tcp:, the host without brackets
};

// The descriptors an opened wire reads and writes; owned ones are closed with the wire.
struct WireEnds {
  int Read = -1;
  int Write = -1;
  bool Owned = false;
};

// Opens the far end, or gives Read < 0 and why.
using WireOpener = WireEnds (*)(const WireAddress& wire, std::string& reason);

struct WireKindRow {
  WireKind Kind;
  std::string_view Prefix;  // the whole text for a kind without parts
  std::string_view Form;    // as the forms message names it
  // Reads the parts after the prefix into the address; false when they are malformed.
  bool (*ReadParts)(std::string_view parts, WireAddress& out);
  std::string_view Malformed;  // why, when ReadParts said no
  WireOpener Open;
};

// Every kind has its row.
const WireKindRow& WireKindOf(WireKind kind);

// "a wire is tty:PATH, fd:N, stdio, tcp:HOST:PORT or unix:PATH"
const std::string& WireForms();

// The openers, each beside the wire it makes: fd_wire.cpp opens descriptors and devices,
// socket_wire.cpp connects, waiting a few seconds at most for the far end to answer.
WireEnds OpenTtyWire(const WireAddress& wire, std::string& reason);
WireEnds OpenDescriptorWire(const WireAddress& wire, std::string& reason);
WireEnds OpenStdioWire(const WireAddress& wire, std::string& reason);
WireEnds ConnectTcpWire(const WireAddress& wire, std::string& reason);
WireEnds ConnectUnixWire(const WireAddress& wire, std::string& reason);

// Nothing, and why, when the text is no wire.
std::optional<WireAddress> ReadWireAddress(std::string_view text, std::string& reason);

// COM n without a wire on the command line: its serial device, tty:/dev/ttyS<n-1>.
WireAddress DefaultComWire(int port);

}  // namespace vek
