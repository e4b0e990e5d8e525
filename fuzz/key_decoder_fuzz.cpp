// The sysop's terminal input as curses may give it: any characters and key codes, with pauses
// that flush a waiting ESC. Each three bytes make one value: a flag byte (bit 0 a key code,
// bit 1 a pause after it, bit 2 a character above the basic plane) and 16 bits. No value may
// make more than one key, and a whole buffer matched as an escape sequence must not crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::KeyStream stream;
  std::vector<uint16_t> keys;
  std::u32string characters;
  size_t values = 0;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t flags = data[i];
    const auto bits = static_cast<wint_t>(data[i + 1] | data[i + 2] << 8);
    const bool is_key_code = (flags & 0x01) != 0;
    wint_t value = bits;
    if (is_key_code) {
      value = 0400 + bits % 0600;  // curses' KEY_ codes and a little past them
    } else if (flags & 0x04) {
      value = bits + 0x10000;
    }
    vek::DecodeKey(value, is_key_code);
    if (!is_key_code) {
      vek::DecodeAltKey(value);
      characters.push_back(static_cast<char32_t>(value));
    }
    stream.Take(value, is_key_code, keys);
    ++values;
    if (flags & 0x02) stream.Flush(keys);
    if (keys.size() > values) std::abort();
  }
  stream.Flush(keys);
  if (keys.size() > values) std::abort();
  std::optional<uint16_t> key;
  vek::MatchEscapeSequence(characters, key);
  return 0;
}
