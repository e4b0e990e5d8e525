/*
 * Writes and reads type 2 packets and the echomail text inside their messages. A packet is built
 * by appending: header bytes first, then any number of messages, then the end word. The reader
 * goes the same way, with ReadHeader first and Next until it reports the end or damage, and one
 * position in the bytes moves forward through both. The text of a message is joined from an
 * EchoBody or split back into one independently of the packet around it.
 */
#include "vekads/ftn_packet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace vek {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// FSC-0039: the capability word says type 2+; its copy, byte-swapped, validates it.
constexpr uint16_t kCapabilityTwoPlus = 0x0001;
constexpr uint16_t kPacketType = 2;
constexpr uint16_t kMessageType = 2;
// No product code of our own is assigned: 0xFE says so.
constexpr uint8_t kProductCode = 0xFE;
constexpr uint8_t kRevisionMajor = 2, kRevisionMinor = 0;
constexpr size_t kDateField = 20, kNameField = 36, kSubjectField = 72;

// Takes the text only if all of it is a decimal number of 16 bits: "65535" passes, while "65536",
// "12x", "+1" and an empty text are refused and leave the value alone.
bool Number(std::string_view text, uint16_t& value) {
  if (text.empty()) return false;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number > 0xFFFF) return false;
  value = static_cast<uint16_t>(number);
  return true;
}

// Low byte first, whatever the machine: 0x0102 goes out as 02 01. WordAt reads it back the same
// way.
void PutWord(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Does not look at the length; the caller has to know that both bytes are there.
uint16_t WordAt(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

// A header field with no zero byte in it, cut to `size - 1` bytes, and its ending zero.
void PutField(std::string& out, std::string_view value, size_t size) {
  // A name field of 36 keeps at most 35 characters. The field is not filled up to its size, so the
  // next one follows right after the zero.
  value = value.substr(0, std::min(value.find('\0'), size - 1));
  out += value;
  out += '\0';
}

// Takes the first line off the text and gives it without its end. CR, LF and the pair CR LF each
// end one line, so "a\r\nb" gives "a" and "b" with no empty line between. Without any line end the
// rest is the line and the text becomes empty.
std::string_view Line(std::string_view& text) {
  const size_t end = text.find_first_of("\r\n");
  std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    const bool cr_lf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (cr_lf ? 2 : 1));
  }
  return line;
}

constexpr std::string_view kSeenBy = "SEEN-BY: ";
constexpr std::string_view kPath = "\x01PATH: ";

}  // namespace

bool ParseFtnAddress(std::string_view text, FtnAddress& address) {
  // A domain after "@" is dropped, so "21:1/101@net" reads as 21:1/101.
  text = text.substr(0, text.find('@'));
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return false;
  const size_t dot = text.find('.', slash);
  // Filled in on the side, so that a bad part leaves the caller's address untouched. In
  // "21:1/101.5" the colon is at 2, the slash at 4 and the dot at 8, which gives zone 21, net 1,
  // node 101 and point 5.
  FtnAddress read;
  if (!Number(text.substr(0, colon), read.Zone) ||
      !Number(text.substr(colon + 1, slash - colon - 1), read.Net) ||
      !Number(text.substr(slash + 1, dot == std::string_view::npos ? dot : dot - slash - 1),
              read.Node))
    return false;
  if (dot != std::string_view::npos && !Number(text.substr(dot + 1), read.Point)) return false;
  address = read;
  return true;
}

std::string FtnAddressText(const FtnAddress& address) {
  std::string text = std::to_string(address.Zone) + ":" + FtnNetNode(address);
  if (address.Point != 0) text += "." + std::to_string(address.Point);
  return text;
}

std::string FtnNetNode(const FtnAddress& address) {
  return std::to_string(address.Net) + "/" + std::to_string(address.Node);
}

std::string FtnMessageDate(const FtnTime& time) {
  char text[32];
  // Month 1 gives index 0 and month 12 index 11; the remainder keeps any other value inside the
  // table.
  const std::string_view month = kMonths[(time.Month + 11) % 12];
  // The remainders hold every number to two digits, so the text has 19 characters, as in "26 Dec
  // 26  06:52:00", and fills the date field exactly with its zero.
  std::snprintf(text, sizeof text, "%02u %.3s %02u  %02u:%02u:%02u", time.Day % 100, month.data(),
                time.Year % 100, time.Hour % 100, time.Minute % 100, time.Second % 100);
  return text;
}

std::string FtnPacketHeaderBytes(const FtnPacketHeader& header) {
  const FtnAddress& orig = header.Orig;
  const FtnAddress& dest = header.Dest;
  std::string out;
  out.reserve(kFtnHeaderSize);
  // These twelve words fill bytes 0 to 23. The order is the layout that ReadHeader reads by fixed
  // offsets, so the two have to change together. The month goes out counted from 0.
  for (uint16_t word :
       {orig.Node, dest.Node, header.Time.Year, static_cast<uint16_t>(header.Time.Month - 1),
        header.Time.Day, header.Time.Hour, header.Time.Minute, header.Time.Second, uint16_t{0},
        kPacketType,
        // FSC-0048: a point puts 0xFFFF here and its boss's net in auxNet.
        orig.Point != 0 ? uint16_t{0xFFFF} : orig.Net, dest.Net})
    PutWord(out, word);
  out += static_cast<char>(kProductCode);
  out += static_cast<char>(kRevisionMajor);
  const std::string_view password = std::string_view(header.Password).substr(0, kFtnPasswordSize);
  out += password;
  // Filled with zeros to its full size; a password of full length has no ending zero, and
  // ReadHeader allows for that.
  out.append(kFtnPasswordSize - password.size(), '\0');
  PutWord(out, orig.Zone);  // where FTS-0001 readers look for the zones
  PutWord(out, dest.Zone);
  PutWord(out, orig.Point != 0 ? orig.Net : 0);
  // The swapped copy, 0x0100, stands at byte 40; the capability word itself, 0x0001, follows at
  // byte 44.
  PutWord(out, static_cast<uint16_t>(kCapabilityTwoPlus << 8));
  out += '\0';  // product code, high byte
  out += static_cast<char>(kRevisionMinor);
  for (uint16_t word : {kCapabilityTwoPlus, orig.Zone, dest.Zone, orig.Point, dest.Point})
    PutWord(out, word);
  out.append(4, '\0');  // product specific data
  return out;
}

void AppendFtnMessage(std::string& packet, const FtnMessage& message) {
  for (uint16_t word : {kMessageType, message.Orig.Node, message.Dest.Node, message.Orig.Net,
                        message.Dest.Net, message.Attribute, message.Cost})
    PutWord(packet, word);
  PutField(packet, message.DateTime, kDateField);
  PutField(packet, message.To, kNameField);
  PutField(packet, message.From, kNameField);
  PutField(packet, message.Subject, kSubjectField);
  PutField(packet, message.Text, message.Text.size() + 1);
}

void AppendFtnPacketEnd(std::string& packet) {
  // A zero where the type of the next message would stand; Next takes it as the end.
  PutWord(packet, 0);
}

bool FtnPacketReader::ReadHeader(FtnPacketHeader& header, std::string& why) {
  // This one check covers all the fixed offsets below, which WordAt does not test.
  if (bytes_.size() < kFtnHeaderSize) {
    why = "shorter than a packet header";
    return false;
  }
  const std::string_view h = bytes_;
  if (WordAt(h, 18) != kPacketType) {
    why = "not a type 2 packet";
    return false;
  }
  header = {};
  header.Orig.Node = WordAt(h, 0);
  header.Dest.Node = WordAt(h, 2);
  // The remainder keeps a damaged month within 1 to 12: 0 gives 1, 11 gives 12, and 12 gives 1
  // again.
  header.Time = {WordAt(h, 4),  static_cast<uint16_t>(WordAt(h, 6) % 12 + 1),
                 WordAt(h, 8),  WordAt(h, 10),
                 WordAt(h, 12), WordAt(h, 14)};
  header.Orig.Net = WordAt(h, 20);
  header.Dest.Net = WordAt(h, 22);
  const std::string_view password = h.substr(26, kFtnPasswordSize);
  header.Password = password.substr(0, password.find('\0'));
  const uint16_t capability = WordAt(h, 44);
  const uint16_t validation = WordAt(h, 40);
  // A validation word of 0x0100 swaps to 0x0001; the cast drops the bits the left shift moves
  // above 16. If the two disagree, the packet is read as plain type 2.
  header.TypeTwoPlus = (capability & kCapabilityTwoPlus) != 0 &&
                       capability == static_cast<uint16_t>(validation >> 8 | validation << 8);
  if (header.TypeTwoPlus) {
    header.Orig.Zone = WordAt(h, 46);
    header.Dest.Zone = WordAt(h, 48);
    header.Orig.Point = WordAt(h, 50);
    header.Dest.Point = WordAt(h, 52);
    // Undoes what the writer does for a point: the real net stands in the auxNet word at byte 38.
    if (header.Orig.Net == 0xFFFF && header.Orig.Point != 0) header.Orig.Net = WordAt(h, 38);
  } else {
    header.Orig.Zone = WordAt(h, 34);
    header.Dest.Zone = WordAt(h, 36);
  }
  at_ = kFtnHeaderSize;
  return true;
}

bool FtnPacketReader::Word(uint16_t& value) {
  // The position does not pass the end of the bytes, so this unsigned difference cannot wrap.
  if (bytes_.size() - at_ < 2) return false;
  value = WordAt(bytes_, at_);
  at_ += 2;
  return true;
}

bool FtnPacketReader::Field(size_t limit, std::string& value, bool* too_long) {
  const size_t end = bytes_.find('\0', at_);
  if (end == std::string_view::npos) return false;
  const size_t length = end - at_;
  // A field over its limit is damage unless the caller asks to be told. Then the value comes back
  // empty and the position still moves past it, so that the next message can be read.
  if (length > limit && too_long == nullptr) return false;
  if (too_long != nullptr) *too_long = length > limit;
  value = length > limit ? std::string() : std::string(bytes_.substr(at_, length));
  at_ = end + 1;
  return true;
}

FtnPacketReader::Item FtnPacketReader::Next(FtnMessage& message, std::string& why) {
  uint16_t type = 0;
  if (!Word(type)) {
    why = "ends without the two zero bytes of its end";
    return Item::kDamaged;
  }
  if (type == 0) return Item::kEnd;
  if (type != kMessageType) {
    // Word has already moved past the type, so two is taken off to name the byte where the message
    // starts.
    why = "a message of type " + std::to_string(type) + " at byte " + std::to_string(at_ - 2);
    return Item::kDamaged;
  }
  message = {};
  const bool header = Word(message.Orig.Node) && Word(message.Dest.Node) &&
                      Word(message.Orig.Net) && Word(message.Dest.Net) && Word(message.Attribute) &&
                      Word(message.Cost);
  // Some writers leave the date's 20 bytes unended, so it is read as any other field.
  if (!header || !Field(kDateField, message.DateTime) || !Field(kNameField - 1, message.To) ||
      !Field(kNameField - 1, message.From) || !Field(kSubjectField - 1, message.Subject) ||
      !Field(kFtnMaxMessageText, message.Text, &message.TooLong)) {
    // A failed Word or Field leaves the position alone, so this is where the part that could not
    // be read begins.
    why = "a message cut short or with a field too long, at byte " + std::to_string(at_);
    return Item::kDamaged;
  }
  return Item::kMessage;
}

std::string EchoBodyText(const EchoBody& body) {
  std::string text;
  auto line = [&text](std::string_view head, std::string_view value) {
    text += head;
    text += value;
    text += '\r';
  };
  // Has to be the first line, as SplitEchoBody takes an area from nowhere else.
  if (!body.Area.empty()) line("AREA:", body.Area);
  for (const std::string& kludge : body.Kludges) line("\x01", kludge);
  for (const std::string& each : body.Lines) line("", each);
  for (const std::string& each : body.SeenBy) line(kSeenBy, each);
  for (const std::string& each : body.Path) line(kPath, each);
  return text;
}

EchoBody SplitEchoBody(std::string_view text) {
  EchoBody body;
  bool first = true;
  bool in_text = false;
  while (!text.empty()) {
    const std::string_view line = Line(text);
    if (first && line.starts_with("AREA:")) {
      body.Area = line.substr(5);
    } else if (line.starts_with(kPath)) {
      body.Path.emplace_back(line.substr(kPath.size()));
    } else if (line.starts_with(kSeenBy)) {
      body.SeenBy.emplace_back(line.substr(kSeenBy.size()));
    } else if (!in_text && line.starts_with('\x01')) {
      body.Kludges.emplace_back(line.substr(1));
    } else {
      // The first line of text, even an empty one, ends the kludges; a later line with the control
      // character stays in the text.
      in_text = true;
      body.Lines.emplace_back(line);
    }
    first = false;
  }
  return body;
}

std::string KludgeValue(const EchoBody& body, std::string_view name) {
  for (const std::string& kludge : body.Kludges) {
    const std::string_view k = kludge;
    // The colon has to follow the name at once, so "PID" does not match "PIDX: 1". Then the name,
    // the colon and at most one space are left off: "TID: abc" gives "abc", as does "TID:abc". The
    // first match counts.
    if (k.size() > name.size() && k.starts_with(name) && k[name.size()] == ':')
      return std::string(k.substr(
          name.size() + (k.size() > name.size() + 1 && k[name.size() + 1] == ' ' ? 2 : 1)));
  }
  return {};
}

}  // namespace vek
