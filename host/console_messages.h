// What a door's console socket carries, one message a packet (SOCK_SEQPACKET), its kind the
// first byte. The door speaks first, a hello or a refusal (so that a refused console has sent
// nothing the door's close could reset). The console then asks once (attach, watch or list);
// the door answers with its facts,
// then sends its screen whenever it changes and, at its end, its exit code; a steering console
// sends the sysop's keys as BIOS key codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/video.h"

namespace vek {

enum class ConsoleKind : char {
  Attach = 'A',   // console: steer, or watch when another steers
  Watch = 'W',    // console: watch only
  List = 'L',     // console: the facts, then the door closes
  Keys = 'K',     // console: key codes, two bytes each, low byte first
  Facts = 'I',    // door: what the listing shows, and the console's role
  Screen = 'S',   // door: the whole local screen
  End = 'E',      // door: it ended, with this exit code
  Hello = 'H',    // door: at once, to a console it takes
  Refused = 'R',  // door: at once, one line, then it closes
};

// Larger than any message either side sends; a longer one is junk.
constexpr size_t kConsoleMessageLimit = 8192;

struct ConsoleFacts {
  int Node = 0;
  std::string Caller;   // as the status row shows it
  std::string Minutes;  // left, as the status row shows them
  std::string BbsType;
  std::string Wire;
  int Pid = 0;
  std::string Since;      // when the door started, local time
  bool Steering = false;  // the console asked to steer and does
  std::string Holder;     // who steers, when this console only watches
};

std::string EncodeFacts(const ConsoleFacts& facts);
// False for a message that is not facts.
bool DecodeFacts(std::string_view message, ConsoleFacts& facts);

std::string EncodeScreen(const VideoMemory& video);
// False, video untouched, for a message that is not a whole screen.
bool DecodeScreen(std::string_view message, VideoMemory& video);

std::string EncodeKeys(const std::vector<uint16_t>& keys);
// The keys of a keys message; an odd last byte is no key.
void DecodeKeys(std::string_view message, std::vector<uint16_t>& keys);

std::string EncodeEnd(int exit_code);
bool DecodeEnd(std::string_view message, int& exit_code);

std::string EncodeRefused(std::string_view line);

inline ConsoleKind KindOf(std::string_view message) {
  return message.empty() ? ConsoleKind{} : static_cast<ConsoleKind>(message[0]);
}

}  // namespace vek
