// The settings file VEKBBS.DAT: where the door's own files are.
#pragma once

#include "common/settings_file.h"

namespace vek {

extern ProgramSettingsRecord& ProgramSettings;

void ReadProgramSettings();

}  // namespace vek
