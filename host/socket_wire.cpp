#include "host/socket_wire.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vek {
namespace {

constexpr std::string_view kTcp = "tcp:";
constexpr std::string_view kUnix = "unix:";
constexpr int kConnectTimeoutMs = 10'000;

struct HostAndPort {
  std::string Host;
  std::string Port;
};

// HOST:PORT, the host in brackets when it is an IPv6 address ([::1]:2323).
bool SplitHostAndPort(std::string_view text, HostAndPort& out) {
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
  out = HostAndPort{std::string(host), std::string(port)};
  return true;
}

// A connect that gives up after the timeout instead of the kernel's minutes.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, std::string& reason) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int result = connect(fd, address, length);
  if (result != 0 && errno == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    int ready;
    while ((ready = poll(&wait, 1, kConnectTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) {
      reason = "no answer";
      return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    errno = error;
    result = error == 0 ? 0 : -1;
  }
  if (result != 0) {
    reason = std::strerror(errno);
    return false;
  }
  fcntl(fd, F_SETFL, flags);
  return true;
}

int ConnectTcp(const HostAndPort& where, std::string& reason) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(where.Host.c_str(), where.Port.c_str(), &hints, &found);
      error != 0) {
    reason = gai_strerror(error);
    return -1;
  }
  int fd = -1;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    if (ConnectWithin(fd, a->ai_addr, a->ai_addrlen, reason)) break;
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    // Keys and echoes are single bytes: each goes out at once.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return fd;
}

int ConnectUnix(std::string_view path, std::string& reason) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    reason = "the path is too long for a socket";
    return -1;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  if (!ConnectWithin(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address, reason)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool IsSocketWire(std::string_view wire) {
  return wire.starts_with(kTcp) || wire.starts_with(kUnix);
}

bool ValidSocketWire(std::string_view wire) {
  HostAndPort where;
  if (wire.starts_with(kTcp)) return SplitHostAndPort(wire.substr(kTcp.size()), where);
  return wire.starts_with(kUnix) && wire.size() > kUnix.size();
}

int ConnectSocketWire(std::string_view wire, std::string& reason) {
  reason.clear();
  HostAndPort where;
  if (wire.starts_with(kTcp) && SplitHostAndPort(wire.substr(kTcp.size()), where))
    return ConnectTcp(where, reason);
  if (wire.starts_with(kUnix) && wire.size() > kUnix.size())
    return ConnectUnix(wire.substr(kUnix.size()), reason);
  reason = "a socket wire is tcp:HOST:PORT or unix:PATH";
  return -1;
}

}  // namespace vek
