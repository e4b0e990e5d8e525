// The door connecting out to a BBS that waits for it, as ENiGMA and WWIV do in socket mode:
// tcp:HOST:PORT or unix:PATH.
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

#include "host/wire_address.h"

namespace vek {
namespace {

constexpr int kConnectTimeoutMs = 10'000;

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

int ConnectTcp(const WireAddress& where, std::string& reason) {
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

WireEnds ConnectTcpWire(const WireAddress& wire, std::string& reason) {
  const int fd = ConnectTcp(wire, reason);
  return WireEnds{fd, fd, true};
}

WireEnds ConnectUnixWire(const WireAddress& wire, std::string& reason) {
  const int fd = ConnectUnix(wire.Path, reason);
  return WireEnds{fd, fd, true};
}

}  // namespace vek
