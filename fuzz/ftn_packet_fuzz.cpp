// A packet from the network on any bytes: the reader must stop at the end of what it was
// given, keep every field within its place, and what it read, written again, must read back
// the same; an echomail text taken apart and put together again must take apart the same; an
// advertisement read from it holds only what a caller's typed line can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vekads/ftn_advertisement.h"
#include "vekads/ftn_packet.h"

namespace {

// Tab and the printable characters, at most 255 of them, no semicolon.
bool Typable(std::string_view field) {
  if (field.size() > 255) return false;
  for (const char c : field)
    if (c == ';' || (c != '\t' && (c < 32 || c > 126))) return false;
  return true;
}

bool SameBody(const vek::EchoBody& a, const vek::EchoBody& b) {
  return a.Area == b.Area && a.Kludges == b.Kludges && a.Lines == b.Lines && a.SeenBy == b.SeenBy &&
         a.Path == b.Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vek::FtnPacketReader reader(bytes);
  vek::FtnPacketHeader header;
  std::string why;
  if (!reader.ReadHeader(header, why)) return 0;
  if (header.Password.size() > vek::kFtnPasswordSize) std::abort();
  std::string again = vek::FtnPacketHeaderBytes(header);
  size_t messages = 0;
  vek::FtnMessage message;
  vek::FtnPacketReader::Item item;
  while ((item = reader.Next(message, why)) == vek::FtnPacketReader::Item::kMessage) {
    ++messages;
    if (message.To.size() > 35 || message.From.size() > 35 || message.Subject.size() > 71 ||
        message.DateTime.size() > 20 || message.Text.size() > vek::kFtnMaxMessageText)
      std::abort();
    vek::AppendFtnMessage(again, message);
    const vek::EchoBody body = vek::SplitEchoBody(message.Text);
    if (!body.Area.empty() && !SameBody(vek::SplitEchoBody(vek::EchoBodyText(body)), body))
      std::abort();
    vek::ReceivedAdvertisement ad;
    if (vek::ReadAdvertisementEcho(body, ad, why)) {
      for (const auto& field : ad.Typed)
        if (!Typable(field.str())) std::abort();
      if (!Typable(ad.MsgId) || !Typable(ad.Origin)) std::abort();
    }
  }
  if (item == vek::FtnPacketReader::Item::kDamaged && why.empty()) std::abort();
  vek::AppendFtnPacketEnd(again);
  // Read again, the packet holds the same messages and nothing after them.
  vek::FtnPacketReader second(again);
  vek::FtnPacketHeader header_again;
  if (!second.ReadHeader(header_again, why) || !(header_again.Orig == header.Orig) ||
      !(header_again.Dest == header.Dest) || header_again.Password != header.Password)
    std::abort();
  vek::FtnMessage read_again;
  for (size_t i = 0; i < messages; ++i)
    if (second.Next(read_again, why) != vek::FtnPacketReader::Item::kMessage) std::abort();
  if (second.Next(read_again, why) != vek::FtnPacketReader::Item::kEnd) std::abort();
  return 0;
}
