// The sysop's function keys at the local keyboard, carried out inside any key wait: F1 the
// help line, F2 a chat, F7 and F8 five minutes more or less, F10 the caller thrown out.
#pragma once

#include <cstdint>

namespace vek {

// The scan code of an extended local key. The key is consumed (set to 0), or set to 3 after
// a chat, so that the waiting prompt learns of it.
void HandleSysopKey(uint8_t scan_code, char& key);
// F10's notice to the caller, before the door ends.
void SysopEject();

}  // namespace vek
