// An advertisement as one echomail message, and such a message read back into the six fields.
// The text holds one line per field, each after the label the door's files give it; the
// fields are as the caller typed them, colour codes and all, so that the other board stores
// the same ANSI and ASCII blocks. After them come the tear line and the Origin line.
//
// A message from the network is read as the door reads a caller's typed line: each field
// keeps only what the line input keeps (tab and the printable characters; any other byte is
// a full stop, the text after a semicolon is left out) and at most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/advertisement_blocks.h"
#include "vekads/ftn_packet.h"

namespace vek {

inline constexpr std::string_view kFtnProgram = "vekads 2.00";

struct FtnAdvertisementSender {
  FtnAddress Address;  // the board's
  FtnAddress Hub;      // the only SEEN-BY and PATH besides the board
  std::string Area;    // upper case
  std::string Origin;  // the board's name on the Origin line
};

// The body of the message of an advertisement whose MSGID has `serial`.
EchoBody AdvertisementEcho(const AdvertisementFields& typed, const FtnAdvertisementSender& from,
                           uint32_t serial);

struct ReceivedAdvertisement {
  AdvertisementFields Typed;
  std::string MsgId;   // the MSGID kludge as sent, filtered as a field
  std::string Origin;  // the Origin line's text after " * Origin: ", filtered
};

// The advertisement of a message; false, with why, when the message holds none (its six
// labelled lines are not there in order, or it has no MSGID).
bool ReadAdvertisementEcho(const EchoBody& body, ReceivedAdvertisement& ad, std::string& why);

// A line from the network as the door's line input would have kept it, cut at 255.
std::string TypedLine(std::string_view line);

}  // namespace vek
