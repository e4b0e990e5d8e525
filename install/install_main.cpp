#include "install/install_main.h"

#include <string_view>

#include "install/local_console.h"
#include "install/node_editor.h"
#include "install/path_install.h"
#include "install/text_window.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {
namespace {

PerRun<InstallState> install_state;

constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kRed = 4;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kWhite = 15;

constexpr std::string_view kMenuTitle = "         `!Vek-BBS Install Program";
constexpr std::string_view kMenuQuestion = "         `3What would you like to do?";
constexpr std::string_view kMenuEntries[] = {
    "         `![`$I`!] Install Vek-BBS",
    "         `![`$C`!] Configure Nodes",
    "         `![`$A`!] About Vek-BBS",
    "         `![`$H`!] Help",
    "         `![`$Q`!] Quit",
};
// On the menu window's last row, without a line end that would scroll the menu.
constexpr std::string_view kNoSettingsFile = " No VEKBBS.DAT here yet: I will create it";

constexpr std::string_view kAboutLines[] = {
    "    Vek-BBS BBS Advertisements",
    "         Version 2.00",
    "",
    "           Press a key",
};

constexpr std::string_view kHelpLines[] = {
    "",
    "             Vek-BBS Setup Help",
    "",
    " The `$CONFIG `%option is for configuring your CTL",
    " files (Drop-Files, Comports, etc).",
    " The `$INSTALL `%option is for configuring your",
    " Pathnames and filenames. (Logfile, Stories, etc).",
    "",
    "                     Press a key",
};

void ShowMenu() {
  ClrScr();
  CrtWriteLine();
  CrtWriteLine();
  ShowCodedLocal(kMenuTitle);
  CrtWriteLine();
  ShowCodedLocal(kMenuQuestion);
  CrtWriteLine();
  for (std::string_view entry : kMenuEntries) ShowCodedLocal(entry);
  CrtWriteLine();
  if (InstallSettings.FileMissing) {
    TextColor(kYellow);
    CrtWrite(kNoSettingsFile);
  }
}

void RunMenuKey(char key) {
  switch (key) {
    case 'I':
    case 'i':
      InstallPaths();
      break;
    case 'C':
    case 'c':
      ConfigureNode();
      break;
    case 'A':
    case 'a':
      ShowAbout();
      break;
    case 'H':
    case 'h':
      ShowSetupHelp();
      break;
    default:
      break;  // Quit, and any other key, which draws the menu again
  }
}

bool IsQuit(char key) {
  return key == 'Q' || key == 'q';
}

}  // namespace

InstallState& Install = *install_state;

void InstallMain() {
  WindowKitInit();
  ReadInstallSettings();
  TextBackground(kBlack);
  ClrScr();
  const uint8_t color = WindowColor(kWhite, kBlue);
  OpenWindow(5, 20, 15, 44, color, color);
  do {
    ShowMenu();
    Install.MenuKey = ReadLocalKey();
    RunMenuKey(Install.MenuKey);
  } while (!IsQuit(Install.MenuKey));
  CloseWindow();
  Halt(0);
}

void ShowAbout() {
  const uint8_t color = WindowColor(kWhite, kRed);
  OpenWindow(5, 8, 10, 35, color, color);
  for (std::string_view line : kAboutLines) CrtWriteLine(line);
  WaitKeyLocal();
  CloseWindow();
}

void ShowSetupHelp() {
  const uint8_t color = WindowColor(kWhite, kGreen);
  OpenWindow(5, 12, 10, 55, color, color);
  // Nine lines in a window of eight: the window scrolls, and the title with it.
  for (std::string_view line : kHelpLines) ShowCodedLocal(line);
  WaitKeyLocal();
  CloseWindow();
}

}  // namespace vek
