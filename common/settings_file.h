// The settings file VEKBBS.DAT: six lines, one value each, that tell the door where its own
// files are. The door reads it; the install program reads and rewrites it.
#pragma once

#include <array>

#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace vek {

struct ProgramSettingsRecord {
  String255 ProgramPath;  // the door's directory, ending in a backslash
  String255 LogFilePath;
  String255 AllAdsAnsiPath;
  String255 AllAdsAsciiPath;
  String255 LastAdAnsiPath;
  String255 LastAdAsciiPath;
};

// The lines of the file in their order; the reader and the writer both walk this table.
inline constexpr std::array<String255 ProgramSettingsRecord::*, 6> kSettingsFileLines = {
    &ProgramSettingsRecord::ProgramPath,      // 1: the door's directory, with its backslash
    &ProgramSettingsRecord::LogFilePath,      // 2: the advertisement log
    &ProgramSettingsRecord::AllAdsAnsiPath,   // 3: all advertisements, ANSI
    &ProgramSettingsRecord::AllAdsAsciiPath,  // 4: all advertisements, ASCII
    &ProgramSettingsRecord::LastAdAnsiPath,   // 5: the last advertisement, ANSI
    &ProgramSettingsRecord::LastAdAsciiPath,  // 6: the last advertisement, ASCII
};

// Lines 1 to 6 of a file open for reading; a line past the end of the file reads as empty,
// and lines after the sixth are not looked at.
void ReadSettingsFile(TextFile& file, ProgramSettingsRecord& settings);
// The six values as lines 1 to 6 of a file open for writing, each ended by CR LF.
void WriteSettingsFile(TextFile& file, const ProgramSettingsRecord& settings);

}  // namespace vek
