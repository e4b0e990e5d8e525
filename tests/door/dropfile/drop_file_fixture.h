// A node directory for the drop-file readers: the configuration defaults stored, a scratch
// directory as the current one, and the caller fields as one value to compare.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "door/base/door_context.h"
#include "door/dropfile/drop_file.h"
#include "door/setup/node_config.h"
#include "tests/support/door_run.h"
#include "tests/support/scratch_dir.h"

namespace vek {

// A row names the fields it expects, as the drop file gives them; the rest are empty, zero or
// false.
struct Caller {
  std::string First = "", Last = "";
  int ComPort = 0;
  int32_t BaudRate = 0;
  bool LocalMode = false;
  int DisplayMode = 0;
  int SecurityLevel = 0;
  int TimeAllowed = 0;
  bool operator==(const Caller&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Caller& c) {
  return out << "{\"" << c.First << "\" \"" << c.Last << "\", COM" << c.ComPort << " at "
             << c.BaudRate << (c.LocalMode ? " local" : " remote") << ", display " << c.DisplayMode
             << ", security " << c.SecurityLevel << ", " << c.TimeAllowed << " min}";
}

inline Caller CurrentCaller() {
  return Caller{.First = Door.UserFirstName.str(),
                .Last = Door.UserLastName.str(),
                .ComPort = Door.ComPort,
                .BaudRate = Door.BaudRate,
                .LocalMode = Door.LocalMode,
                .DisplayMode = Door.DisplayMode,
                .SecurityLevel = Door.SecurityLevel,
                .TimeAllowed = Door.TimeAllowed};
}

// A text file of count lines ending in CR LF, empty but for the 1-based lines given.
inline std::string NumberedLines(int count, const std::map<int, std::string>& lines) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    const auto found = lines.find(n);
    if (found != lines.end()) text += found->second;
    text += "\r\n";
  }
  return text;
}

class DropFileTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    node.Enter();
    CrtInit();
    StoreConfigDefaults();
    Door.NodeNumber = 1;
  }

  // The dispatcher for the BBS type, as the start-up calls it; gives the exit code.
  int ReadAs(uint8_t bbs_type, std::vector<std::string> arguments = {}) {
    Door.BbsType = static_cast<BbsType>(bbs_type);
    return Run(ReadDropFile, std::move(arguments));
  }
  int ReadAs(uint8_t bbs_type, std::string_view file, std::string_view contents) {
    node.WriteFile(file, contents);
    return ReadAs(bbs_type);
  }

  ScratchDir node;
};

}  // namespace vek
