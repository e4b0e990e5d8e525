#include "install/data_files.h"

#include <string>
#include <vector>

#include "install/file_errors.h"
#include "install/local_console.h"
#include "machine/dos_files.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

// Line 1 is the door's directory; the five after it are files.
constexpr size_t kFirstDataFileLine = 1;

}  // namespace

void CreateMissingDataFiles(const ProgramSettingsRecord& settings) {
  std::vector<std::string> lines;
  for (size_t line = kFirstDataFileLine; line < kSettingsFileLines.size(); ++line) {
    const std::string name = (settings.*kSettingsFileLines[line]).str();
    if (name.empty()) continue;
    TextFile file;
    file.Assign(name);
    uint16_t error = file.TryReset();
    if (error == 0) {
      file.Close();
      continue;  // there already: never emptied
    }
    // There but not for us to read (access denied) is left alone; a missing directory is
    // reported as the creation fails.
    if (error != dos_error::kFileNotFound && error != dos_error::kPathNotFound) continue;
    error = file.TryRewrite();
    if (error == 0) error = file.TryClose();
    if (error == 0) {
      lines.push_back("`$Created " + name + ", empty.");
    } else {
      // The name alone on its line: a long path fits the window.
      lines.push_back("`@" + name);
      lines.push_back("`@was not created: " + FileErrorReason(error) + ".");
    }
  }
  if (lines.empty()) return;
  ShowCodedLocal("");
  for (const std::string& line : lines) ShowCodedLocal(line);
  ShowCodedLocal("`%Press a key");
  WaitKeyLocal();
}

}  // namespace vek
