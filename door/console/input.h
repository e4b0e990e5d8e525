// Keys and lines from the caller and the sysop. While waiting, the input layer also gives
// the processor's time back, keeps the status row and the time limit, and carries out the
// sysop's function keys.
#pragma once

#include "runtime/short_string.h"

namespace vek {

// The caller's character when one is waiting; ends the call when the carrier is gone.
bool TakeRemoteKey(char& key);
char WaitForAnyKeySource();  // never 0
char ConsoleReadKey();       // never Ctrl-A (1) or Ctrl-N (14); no echo
char ReadFilteredKey();      // unprintable keys but BS, TAB and CR become "."
String255 ConsoleReadLine();
bool ConsoleKeyWaiting();

}  // namespace vek
