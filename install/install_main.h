// The install program: its menu window, the About and help windows.
#pragma once

namespace vek {

struct InstallState {
  char MenuKey = ' ';  // the key last read at the menu
};

extern InstallState& Install;

// The program: the menu until Q, then exit code 0.
void InstallMain();
void ShowAbout();
void ShowSetupHelp();

}  // namespace vek
