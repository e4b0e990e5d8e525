// Keys and lines from the caller and the sysop. While waiting, the input layer also gives
// the processor's time back, keeps the status row and the time limit, and carries out the
// sysop's function keys.
#pragma once

#include <cstdint>

#include "runtime/short_string.h"

namespace vek {

// The input layer's state, for the whole run.
struct InputState {
  String255 CommandStack;              // the rest of a line typed with semicolons
  bool CommandStackingEnabled = true;  // ConsoleReadLine splits such a line
  int16_t WaitPassCount = 0;           // passes of the current key wait
  bool LastKeyRemote = false;          // the key that ended the last wait came from the port
};

extern InputState& Input;

// The caller's character when one is waiting; ends the call when the carrier is gone.
bool TakeRemoteKey(char& key);
char WaitForAnyKeySource();  // never 0
char ConsoleReadKey();       // never Ctrl-A (1) or Ctrl-N (14); no echo
char ReadFilteredKey();      // unprintable keys but BS, TAB and CR become "."
String255 ConsoleReadLine();
bool ConsoleKeyWaiting();

}  // namespace vek
