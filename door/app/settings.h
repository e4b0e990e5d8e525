// The settings file VEKBBS.DAT: where the door's own files are.
#pragma once

#include "runtime/short_string.h"

namespace vek {

struct ProgramSettingsRecord {
  String255 ProgramPath;  // the door's directory, ending in a backslash
  String255 LogFilePath;
  String255 AllAdsAnsiPath;
  String255 AllAdsAsciiPath;
  String255 LastAdAnsiPath;
  String255 LastAdAsciiPath;
};

extern ProgramSettingsRecord& ProgramSettings;

void ReadProgramSettings();

}  // namespace vek
