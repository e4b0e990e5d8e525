#include "common/settings_file.h"

namespace vek {

void ReadSettingsFile(TextFile& file, ProgramSettingsRecord& settings) {
  for (String255 ProgramSettingsRecord::*line : kSettingsFileLines)
    settings.*line = file.ReadLine();
}

void WriteSettingsFile(TextFile& file, const ProgramSettingsRecord& settings) {
  for (String255 ProgramSettingsRecord::*line : kSettingsFileLines) file.WriteLine(settings.*line);
}

}  // namespace vek
