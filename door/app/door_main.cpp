#include "door/app/door_main.h"

#include <string>
#include <string_view>

#include "door/app/coded_text.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/setup/door_context.h"
#include "door/setup/startup.h"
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

bool IsQuit(char choice) {
  return choice == 'Q' || choice == 'q';
}

}  // namespace

DoorAppState& DoorApp = *door_app;

void DoorInit() {
  DoorStartup(kConfigFileName);
  DoorApp.CallerFullName = Door.UserFirstName.str() + " " + Door.UserLastName.str();
  DoorApp.MenuChoice = ' ';
  ConsoleClearScreen();
}

void DoorMain() {
  DoorInit();
  do {
    ShowMainMenu();
    DoorApp.MenuChoice = ConsoleReadKey();
  } while (!IsQuit(DoorApp.MenuChoice));
}

}  // namespace vek
