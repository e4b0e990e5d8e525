// The door connecting out to a BBS that waits for it, as ENiGMA and WWIV do in socket mode:
// tcp:HOST:PORT or unix:PATH.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// The wire is written as one of the two forms: tcp: with a host and a port 1..65535, unix:
// with a path.
bool IsSocketWire(std::string_view wire);
bool ValidSocketWire(std::string_view wire);

// Connects, waiting a few seconds at most for the far end to answer. Gives the connected
// descriptor, or -1 and why (a refusal, no such path, an unknown host).
int ConnectSocketWire(std::string_view wire, std::string& reason);

}  // namespace vek
