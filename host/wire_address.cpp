#include "host/wire_address.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

// The highest descriptor Linux hands out by default (fs.nr_open).
constexpr int kMaxDescriptor = 1 << 20;
constexpr size_t kMaxDescriptorDigits = 7;

bool ReadPath(std::string_view parts, WireAddress& out) {
  out.Path = std::string(parts);
  return !parts.empty();
}

bool ReadNothing(std::string_view parts, WireAddress&) {
  return parts.empty();
}

bool ReadDescriptor(std::string_view digits, WireAddress& out) {
  if (digits.empty() || digits.size() > kMaxDescriptorDigits) return false;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxDescriptor) return false;
  out.Descriptor = value;
  return true;
}

// HOST:PORT, the port 1..65535.
bool ReadHostAndPort(std::string_view text, WireAddress& out) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty() || port.empty() || port.size() > 5) return false;
  unsigned number = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number == 0 || number > 65535) return false;
  out.Host = std::string(host);
  out.Port = std::string(port);
  return true;
}

constexpr std::array kKinds = {
    WireKindRow{WireKind::Tty, "tty:", "tty:PATH", ReadPath, "the path is missing", OpenTtyWire},
    WireKindRow{WireKind::Descriptor, "fd:", "fd:N", ReadDescriptor, "not a descriptor number",
                OpenDescriptorWire},
    WireKindRow{WireKind::Stdio, "stdio", "stdio", ReadNothing, "", OpenStdioWire},
    WireKindRow{WireKind::Tcp, "tcp:", "tcp:HOST:PORT", ReadHostAndPort,
                "not HOST:PORT with a port of 1 to 65535", ConnectTcpWire},
    WireKindRow{WireKind::Unix, "unix:", "unix:PATH", ReadPath, "the path is missing",
                ConnectUnixWire},
};

std::string FormsMessage() {
  std::string message = "a wire is ";
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (i > 0) message += i + 1 == kKinds.size() ? " or " : ", ";
    message += kKinds[i].Form;
  }
  return message;
}

}  // namespace

const WireKindRow& WireKindOf(WireKind kind) {
  return *std::ranges::find(kKinds, kind, &WireKindRow::Kind);
}

const std::string& WireForms() {
  static const std::string forms = FormsMessage();
  return forms;
}

std::optional<WireAddress> ReadWireAddress(std::string_view text, std::string& reason) {
  reason.clear();
  for (const WireKindRow& row : kKinds) {
    if (!text.starts_with(row.Prefix)) continue;
    WireAddress wire;
    wire.Kind = row.Kind;
    wire.Text = std::string(text);
    if (row.ReadParts(text.substr(row.Prefix.size()), wire)) return wire;
    reason = row.Malformed.empty() ? WireForms() : std::string(row.Malformed);
    return std::nullopt;
  }
  reason = WireForms();
  return std::nullopt;
}

WireAddress DefaultComWire(int port) {
  std::string reason;
  return *ReadWireAddress("tty:/dev/ttyS" + std::to_string(port - 1), reason);
}

}  // namespace vek
