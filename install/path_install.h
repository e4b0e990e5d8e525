// Menu entry "I": the six paths of the settings file, read at start and rewritten from the
// sysop's answers.
#pragma once

#include "common/settings_file.h"

namespace vek {

struct InstallSettingsState {
  ProgramSettingsRecord Values;  // held from the start of the program to its end
  bool FileMissing = false;      // there was no settings file; the first "I" creates it
};

extern InstallSettingsState& InstallSettings;

// Fills the six values from the settings file. A missing file gives six empty values; a file
// that cannot be read ends the program with exit code 1 and a line saying why.
void ReadInstallSettings();

// Asks the six values and rewrites the file in one step after the last answer.
void InstallPaths();

}  // namespace vek
