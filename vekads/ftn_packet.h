// FidoNet-technology packets as the network's mailers and tossers pass them on: the FTS-0001
// type 2+ packet (its header laid out as FSC-0039 and FSC-0048 say, the capability word
// telling a type 2+ reader the zones and points are in it), its packed messages, and an
// echomail message's body split into its area, kludges, text, SEEN-BY and PATH lines.
//
// Everything read comes from another system: the reader works on the bytes it is given, never
// past them, keeps no field longer than its place allows and tells a damaged packet by why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

struct FtnAddress {
  uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;
  friend bool operator==(const FtnAddress&, const FtnAddress&) = default;
};

// "zone:net/node" with an optional ".point" (and an optional "@domain", which is dropped);
// false for anything else, or a number past 65535.
bool ParseFtnAddress(std::string_view text, FtnAddress& address);
// "21:1/101", or "21:1/101.7" for a point.
std::string FtnAddressText(const FtnAddress& address);
// "1/101" as SEEN-BY and PATH give a node.
std::string FtnNetNode(const FtnAddress& address);

// The packet's date and time, as its header holds them.
struct FtnTime {
  uint16_t Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;  // Month 1..12
};

struct FtnPacketHeader {
  FtnAddress Orig, Dest;
  std::string Password;  // at most 8 characters
  FtnTime Time;
  bool TypeTwoPlus = true;  // read: the capability word said so
};

inline constexpr size_t kFtnHeaderSize = 58;
inline constexpr size_t kFtnPasswordSize = 8;
// The longest a message's text may be for us to read it; a longer one is passed over.
inline constexpr size_t kFtnMaxMessageText = 64 * 1024;

// One packed message. Its text holds lines ending in CR.
struct FtnMessage {
  FtnAddress Orig, Dest;  // only net and node travel in a packed message
  uint16_t Attribute = 0;
  uint16_t Cost = 0;
  std::string DateTime;  // "DD Mon YY  HH:MM:SS", 19 characters
  std::string To, From, Subject;
  std::string Text;
  bool TooLong = false;  // read: the text passed kFtnMaxMessageText and is left out
};

// FTS-0001's date of a message: "26 Dec 26  07:45:51".
std::string FtnMessageDate(const FtnTime& time);

// The 58 bytes of a type 2+ header.
std::string FtnPacketHeaderBytes(const FtnPacketHeader& header);
// A packed message appended to a packet; the header fields are cut to their places (To and
// From 35 characters, Subject 71), and no field may hold a zero byte, which ends it.
void AppendFtnMessage(std::string& packet, const FtnMessage& message);
// The two zero bytes that end every packet.
void AppendFtnPacketEnd(std::string& packet);

class FtnPacketReader {
 public:
  explicit FtnPacketReader(std::string_view bytes) : bytes_(bytes) {}

  // The header; false, with why, when the bytes are no type 2 packet.
  bool ReadHeader(FtnPacketHeader& header, std::string& why);
  enum class Item { kMessage, kEnd, kDamaged };
  // The next message, the packet's end (its two zero bytes), or kDamaged with why.
  Item Next(FtnMessage& message, std::string& why);

 private:
  bool Word(uint16_t& value);
  // A field ending in a zero byte, at most `limit` bytes before it; false when there is none.
  bool Field(size_t limit, std::string& value, bool* too_long = nullptr);

  std::string_view bytes_;
  size_t at_ = 0;
};

// An echomail message's text taken apart.
struct EchoBody {
  std::string Area;                  // from "AREA:" on the first line; empty for netmail
  std::vector<std::string> Kludges;  // the ^A lines before the text, without the ^A, PATH apart
  std::vector<std::string> Lines;    // the text, tear line and Origin line among it
  std::vector<std::string> SeenBy;   // after "SEEN-BY: "
  std::vector<std::string> Path;     // after "^APATH: "
};

// The text of a message: lines ending in CR, in the order a tosser expects.
std::string EchoBodyText(const EchoBody& body);
// The text of a message taken apart. A lone LF after a CR is dropped; one elsewhere ends a
// line too, as some writers end them so.
EchoBody SplitEchoBody(std::string_view text);
// The value of the kludge `name` ("MSGID", "CHRS"), or empty when there is none.
std::string KludgeValue(const EchoBody& body, std::string_view name);

}  // namespace vek
