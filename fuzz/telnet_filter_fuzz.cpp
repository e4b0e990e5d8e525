// The telnet filter on anything a caller can send. Fed whole and fed in pieces it must give
// the same data and the same answers, never more data than it was given, and the data sent
// back must leave with every 0xFF doubled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/telnet_filter.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::TelnetFilter whole;
  vek::TelnetFilter pieces;
  std::string offers;
  whole.TakeReplies(offers);
  pieces.TakeReplies(offers);

  std::string whole_data, whole_reply;
  whole.FromCaller({data, size}, whole_data, whole_reply);
  std::string piece_data, piece_reply;
  for (size_t at = 0, piece = 1; at < size; at += piece, piece = piece % 7 + 1) {
    const size_t count = piece < size - at ? piece : size - at;
    pieces.FromCaller({data + at, count}, piece_data, piece_reply);
  }
  if (whole_data != piece_data || whole_reply != piece_reply) std::abort();
  if (whole_data.size() > size) std::abort();

  std::string out;
  whole.ToCaller(Bytes(whole_data), out);
  std::string escaped;
  for (const char c : whole_data) {
    escaped.push_back(c);
    if (c == '\xff') escaped.push_back(c);
  }
  if (out != escaped) std::abort();
  return 0;
}
