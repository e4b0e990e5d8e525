// The sysop's keys as the terminal gives them (ncurses get_wch: a character, or a KEY_ code)
// turned into BIOS key codes: scan code in the high byte, character in the low byte.
#pragma once

#include <cstdint>
#include <cwchar>
#include <optional>

namespace vek {

// The BIOS code of one key, or nothing for what a PC keyboard has no key for (mouse,
// resize, unknown codes, characters outside code page 437).
std::optional<uint16_t> DecodeKey(wint_t value, bool is_key_code);

// The BIOS code of Alt with the key of character (Alt-X is scan 2Dh, character 0): a
// terminal sends Alt-X as Escape followed by 'x'. Nothing for a character without one.
std::optional<uint16_t> DecodeAltKey(wint_t character);

}  // namespace vek
