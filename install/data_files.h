// The door's five data files (the advertisement log and the four advertisement files) that the
// settings name and that do not exist yet, created empty: a node made with the install program
// alone stores its first advertisement rather than ending on "File not found".
#pragma once

#include "common/settings_file.h"

namespace vek {

// Creates the missing ones and says so in the current window, with a key to go on; says
// nothing when every file was there. A file that cannot be created is named with the cause.
void CreateMissingDataFiles(const ProgramSettingsRecord& settings);

}  // namespace vek
