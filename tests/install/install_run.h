// A fresh install-program run on the test host, in a scratch directory that is the current
// directory while the test runs.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "install/install_main.h"
#include "runtime/crt.h"
#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {

class InstallRunTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    dir.Enter();
  }

  // The program as vekinst starts it; gives the exit code. A run whose keys are used up
  // ends by stalling, with the screen as it stands at that prompt.
  int RunInstall() {
    return Run([] {
      CrtInit();
      InstallMain();
    });
  }

  // Answers to text questions: each one typed and ended by Enter.
  static std::string Lines(const std::vector<std::string>& answers) {
    std::string keys;
    for (const std::string& answer : answers) keys += answer + "\r";
    return keys;
  }

  // The names in the scratch directory, so a test sees that no file was left half-made.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The interior of a window, row by row, trimmed (rows and columns of the whole window).
  std::string WindowText(int top, int left, int rows, int columns) const {
    std::string text;
    for (int row = top + 1; row < top + rows - 1; ++row) {
      std::string line =
          host.ScreenRow(row).substr(static_cast<size_t>(left), static_cast<size_t>(columns - 2));
      line.erase(line.find_last_not_of(' ') + 1);
      text += line + "\n";
    }
    return text;
  }

  ScratchDir dir;
};

}  // namespace vek
