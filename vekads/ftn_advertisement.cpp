/*
 * Turns the typed fields of an advertisement into an echomail body and reads such a body back.
 * Both directions walk the same label table in the same order, so the reader expects the lines
 * just as the writer lays them out. On the way in the MSGID and the field values pass through the
 * filter that stands for the door's line input.
 */
#include "vekads/ftn_advertisement.h"

#include <cstdio>

namespace vek {
namespace {

constexpr size_t kLineLimit = 255;  // what one line of input keeps
constexpr std::string_view kTearLine = "--- ";
constexpr std::string_view kOriginHead = " * Origin: ";

}  // namespace

std::string TypedLine(std::string_view line) {
  // Without a semicolon find gives npos, and substr then keeps the whole line.
  line = line.substr(0, line.find(';'));
  std::string typed;
  for (const char c : line.substr(0, kLineLimit)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    typed += byte == '\t' || (byte >= 32 && byte <= 126) ? c : '.';
  }
  return typed;
}

EchoBody AdvertisementEcho(const AdvertisementFields& typed, const FtnAdvertisementSender& from,
                           uint32_t serial) {
  char serial_text[16];
  std::snprintf(serial_text, sizeof serial_text, "%08x", static_cast<unsigned>(serial));
  EchoBody body;
  body.Area = from.Area;
  body.Kludges = {"MSGID: " + FtnAddressText(from.Address) + " " + serial_text,
                  "PID: " + std::string(kFtnProgram), "TID: " + std::string(kFtnProgram),
                  "CHRS: IBMPC 2"};
  for (size_t field = 0; field < kAdvertisementFields; ++field)
    body.Lines.push_back(std::string(kAdvertisementLabels[field]) + typed[field].str());
  body.Lines.push_back(std::string(kTearLine) + std::string(kFtnProgram));
  body.Lines.push_back(std::string(kOriginHead) + from.Origin + " (" +
                       FtnAddressText(from.Address) + ")");
  // SEEN-BY lists the nodes of our own zone that have it; the hub takes it from here.
  const bool same_net = from.Hub.Net == from.Address.Net;
  // A node in the hub's net is given by its number alone: hub 1/100 and board 1/101 give "1/100
  // 101", while board 2/5 gives "1/100 2/5".
  body.SeenBy = {FtnNetNode(from.Hub) + " " +
                 (same_net ? std::to_string(from.Address.Node) : FtnNetNode(from.Address))};
  body.Path = {FtnNetNode(from.Address)};
  return body;
}

bool ReadAdvertisementEcho(const EchoBody& body, ReceivedAdvertisement& ad, std::string& why) {
  ad = {};
  ad.MsgId = TypedLine(KludgeValue(body, "MSGID"));
  if (ad.MsgId.empty()) {
    why = "no MSGID";
    return false;
  }
  size_t field = 0;
  for (const std::string& line : body.Lines) {
    // After the last field the other lines are passed over; a later Origin line replaces an
    // earlier one.
    if (field == kAdvertisementFields) {
      if (line.starts_with(kOriginHead)) ad.Origin = TypedLine(line.substr(kOriginHead.size()));
      continue;
    }
    // Blank lines and control lines are let through only before the first label; between the
    // fields they end the reading with false.
    if (field == 0 && (line.empty() || line.starts_with('\x01'))) continue;
    if (!line.starts_with(kAdvertisementLabels[field])) {
      why = "no \"" + std::string(kAdvertisementLabels[field]) + "\" line where it belongs";
      return false;
    }
    ad.Typed[field] = TypedLine(std::string_view(line).substr(kAdvertisementLabels[field].size()));
    ++field;
  }
  if (field < kAdvertisementFields) {
    why = "ends before its \"" + std::string(kAdvertisementLabels[field]) + "\" line";
    return false;
  }
  return true;
}

}  // namespace vek
