// What the program tells the world outside the PC about the call it serves: who, on which
// node, through which drop file, and how the call ended. The program fills it as it learns
// each part; the host reads it when the program has ended, for the system's log of calls.
#pragma once

#include <string>
#include <string_view>

namespace vek {

struct CallRecord {
  bool Open = false;  // a call was started: the program is the door, not the install program
  int Node = 0;
  std::string Caller;   // as the drop file gave it, or the local log-on's answer
  std::string BbsType;  // the node configuration's BBSTYPE word
  std::string Ending;   // how it ended, in a few words; empty until it ends
};

extern CallRecord& Call;

// How Ending tells a set-up error, before its text.
inline constexpr std::string_view kSetUpErrorEnding = "set-up error: ";

// The first ending told is the one that counts: an exit message that meets a lost carrier
// after the caller quit does not make the call a lost carrier.
inline void CallEnds(std::string_view how) {
  if (Call.Ending.empty()) Call.Ending = how;
}

}  // namespace vek
