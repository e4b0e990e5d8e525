#include "door/setup/node_config.h"

#include "door/setup/door_context.h"

namespace vek {

void StoreConfigDefaults() {
  Door.MaxMinutes = 999;
  Door.LocalColor = true;
  Door.SysopFirstName = "BRANT";
  Door.SysopLastName = "HALVEY";
  Door.BbsName = "The Copper Kettle BBS";
  Door.PauseCode = "@PAUSE@";
  Door.BbsType = kBbsLocal;
  Door.StatusLineEnabled = true;
  Door.DorinfoColor1 = false;
  Door.NetworkTimeSlice = false;
  Door.LocalScreenOff = false;
  Door.UseFossil = false;
  Door.LockedBaud = 0;
}

}  // namespace vek
