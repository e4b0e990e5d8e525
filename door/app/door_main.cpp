#include "door/app/door_main.h"

#include <string>
#include <string_view>

#include "door/app/advertisement.h"
#include "door/app/coded_text.h"
#include "door/app/reading.h"
#include "door/app/settings.h"
#include "door/base/door_context.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/exit/exit_handlers.h"
#include "door/setup/startup.h"
#include "machine/call_record.h"
#include "machine/per_run.h"

namespace vek {
namespace {

PerRun<DoorAppState> door_app;

constexpr std::string_view kConfigFileName = "VEK.CTL";

constexpr std::string_view kTitleBox[] = {
    "                `@ **************************************************",
    "                `@ *           `!Vek-BBS BBS Advertisement Door       `@*",
    "                `@ *                  `3Version 2.00                 `@ *",
    "                `@ *                                                *",
    "                `@ **************************************************",
};

constexpr std::string_view kMenuQuestion = "                    `!What would you like to do?";

constexpr std::string_view kMenuChoices[] = {
    "                     `![`$A`!]    -    Add an Advertisement",
    "                     `![`$R`!]    -    Read Advertisements",
    "                     `![`$L`!]    -    Read Last Advertisement",
    "                     `![`$I`!]    -    Instructions",
    "                     `![`$Q`!]    -    Quit",
};

void ShowMainMenu() {
  ConsoleClearScreen();
  ConsoleWriteLine(" ");
  for (std::string_view line : kTitleBox) ShowCoded(line);
  ConsoleWriteLine(" ");
  ConsoleWriteLine(" ");
  ShowCoded(kMenuQuestion);
  ConsoleWriteLine(" ");
  for (std::string_view line : kMenuChoices) ShowCoded(line);
  ConsoleWriteLine(" ");
  ConsoleWriteLine(" ");
}

void RunMenuChoice(char choice) {
  switch (choice) {
    case 'A':
    case 'a':
      AddAdvertisement();
      break;
    case 'R':
    case 'r':
      ReadAdvertisements();
      break;
    case 'L':
    case 'l':
      ReadLastAdvertisement();
      break;
    case 'I':
    case 'i':
      ShowInstructions();
      break;
    default:
      break;  // Quit, and any other key, which draws the menu again
  }
}

bool IsQuit(char choice) {
  return choice == 'Q' || choice == 'q';
}

}  // namespace

DoorAppState& DoorApp = *door_app;

void DoorInit() {
  InstallDoorExitHandler();
  DoorStartup(kConfigFileName);
  DoorApp.CallerFullName = Door.UserFirstName.str() + " " + Door.UserLastName.str();
  DoorApp.MenuChoice = ' ';
  ReadProgramSettings();
  ConsoleClearScreen();
}

void DoorMain() {
  DoorInit();
  do {
    ShowMainMenu();
    DoorApp.MenuChoice = ConsoleReadKey();
    RunMenuChoice(DoorApp.MenuChoice);
  } while (!IsQuit(DoorApp.MenuChoice));
  CallEnds("quit");
}

}  // namespace vek
