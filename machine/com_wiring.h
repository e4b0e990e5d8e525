// How the one who started the machine wired its COM ports, for the program to ask. A door
// must know whether it was meant to serve a caller (a wire was named for a port), and a
// drop file may name the descriptor the BBS handed the caller over on. The host keeps the
// wiring; a program asks here.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

// Whether a wire was named for COM port 1..4 when the machine was started.
bool ComWireGiven(int port);

// For a node check, without opening anything: whether COM port 1..4's wire (the one given,
// or the port's own serial device) looks usable; `what` names it, or says what is wrong with
// it and how to mend that.
bool ComWireCheck(int port, std::string& what);

// The drop file names the handle the caller is on: the port takes it, unless it is wired
// already (what the machine was started with wins) or already in use.
void ComOfferHandle(int port, int32_t handle);

}  // namespace vek
