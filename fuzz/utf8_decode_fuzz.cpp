// The UTF-8 decoder on anything a caller's terminal can send: the same CP437 whole or byte
// by byte, never more bytes than it was given, and every CP437 text back as itself after a
// trip through UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/utf8_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::Utf8Decoder whole;
  std::string whole_text;
  whole.Decode({data, size}, whole_text);
  vek::Utf8Decoder bytewise;
  std::string bytewise_text;
  for (size_t i = 0; i < size; ++i) bytewise.Decode({data + i, 1}, bytewise_text);
  if (whole_text != bytewise_text || whole_text.size() > size) std::abort();

  std::string utf8;
  vek::Cp437ToUtf8({data, size}, utf8);
  vek::Utf8Decoder back;
  std::string cp437;
  back.Decode({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()}, cp437);
  if (cp437 != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
  return 0;
}
