// TCP ports on the loopback for tests: a BBS listening for its door, or a port nobody
// listens on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vek {

// A socket listening on a free port of the loopback; gives it, and the port.
inline int ListenOnLoopback(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener, 1);
  port = ntohs(address.sin_port);
  return listener;
}

// A port of the loopback that was just free: a connection to it is refused.
inline int FreeLoopbackPort() {
  int port = 0;
  close(ListenOnLoopback(port));
  return port;
}

}  // namespace vek
