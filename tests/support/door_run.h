// A fresh door run on the test host for each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/base/door_context.h"
#include "door/console/input.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {

class DoorRunTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }

  // Runs body as the program's body; gives the exit code.
  int Run(const std::function<void()>& body, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), "VEKBBS.EXE");
    return RunProgram(body, std::move(arguments));
  }

  // The console as the start-up leaves it for a local run: colour screen, light grey on
  // black, window above the status row, an hour for the caller from the clock's start.
  void StartLocalConsole() {
    CrtInit();
    Door.LocalMode = true;
    Door.LocalColor = true;
    Door.ScreenRows = 25;
    Door.DefaultForeground = Door.CurrentForeground = Door.LocalForeground = 7;
    Door.DefaultBackground = Door.CurrentBackground = Door.LocalBackground = 0;
    Door.StatusForeground = 7;
    Door.StatusBackground = 1;
    Input.CommandStackingEnabled = true;
    Door.StatusLineEnabled = true;
    Door.TimeAllowed = 60;
    Door.StartTime = ClockTime{12, 0, 0};
    Door.UserFirstName = "JOE";
    Door.UserLastName = "CALLER";
    Door.NodeNumber = 1;
    Window(1, 1, 80, 24);
  }

  // The local screen's text window, rows 1 to 24, without the status row below it.
  std::string WindowText() const {
    const std::string text = host.ScreenText();
    std::string window;
    int row = 1;
    for (const char c : text) {
      if (c == '\n' && ++row > 24) break;
      window += c;
    }
    window.erase(window.find_last_not_of('\n') + 1);
    return window;
  }

  TestHost host;
};

}  // namespace vek
