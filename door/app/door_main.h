// The door program: its initialisation and the main menu.
#pragma once

#include "runtime/short_string.h"

namespace vek {

struct DoorAppState {
  ShortString<60> CallerFullName;
  char MenuChoice = ' ';
};

extern DoorAppState& DoorApp;

void DoorMain();
void DoorInit();

}  // namespace vek
