// The sysop's keys as the terminal gives them (ncurses get_wch: a character, or a KEY_ code)
// turned into BIOS key codes: scan code in the high byte, character in the low byte.
#pragma once

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// The BIOS code of one key, or nothing for what a PC keyboard has no key for (mouse,
// resize, unknown codes, characters outside code page 437).
std::optional<uint16_t> DecodeKey(wint_t value, bool is_key_code);

// The BIOS code of Alt with the key of character (Alt-X is scan 2Dh, character 0): a
// terminal sends Alt-X as Escape followed by 'x'. Nothing for a character without one.
std::optional<uint16_t> DecodeAltKey(wint_t character);

// What the characters after an ESC make: a terminal's key sequence that curses passed on
// undecoded (a TERM that does not describe the terminal). VT220 and xterm CSI n ~, SS3 P..S,
// the Linux console's CSI [ A..E, CSI P..S, with xterm's modifiers; cursor keys and the
// keypad too.
enum class EscapeMatch {
  Partial,       // a sequence so far: wait for more
  Complete,      // a whole sequence; key holds its BIOS code, or nothing for one no PC key sends
  NotASequence,  // the ESC was a key of its own (or Alt with the next key)
};
EscapeMatch MatchEscapeSequence(std::u32string_view after_escape, std::optional<uint16_t>& key);

// The terminal's input as curses gives it, one value after another, turned into BIOS codes:
// ESC and a character is Alt with that key, ESC and a key sequence is that key.
class KeyStream {
 public:
  void Take(wint_t value, bool is_key_code, std::vector<uint16_t>& keys);
  // Nothing more has come: an ESC still waiting is a key of its own.
  void Flush(std::vector<uint16_t>& keys);

 private:
  bool after_escape_ = false;
  std::u32string sequence_;  // what came after the ESC so far
};

}  // namespace vek
