// The node's files as its settings file VEKBBS.DAT names them, found as the door finds them
// (DOS names, any case, the drive letters given with --drive), and opened for reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings_file.h"
#include "machine/dos_files.h"
#include "vekads/advertisement_reader.h"

namespace vek {

// VEKBBS.DAT of the current directory; false, with one line in error, when there is none or
// it names no files of all advertisements.
bool ReadNodeSettings(ProgramSettingsRecord& settings, std::string& error);

// Which of the stored files a name is, for messages: "ALLADS.ASC (all advertisements, ASCII)".
std::string NamedInSettings(std::string_view name, std::string_view role);
inline constexpr std::string_view kAllAsciiRole = "all advertisements, ASCII";
inline constexpr std::string_view kAllAnsiRole = "all advertisements, ANSI";

// A stored file open for reading, closed when it goes.
class StoredFileInput {
 public:
  StoredFileInput() = default;
  ~StoredFileInput();
  StoredFileInput(const StoredFileInput&) = delete;
  StoredFileInput& operator=(const StoredFileInput&) = delete;

  // False, with one line in error, when it cannot be opened or is no file (a directory, a
  // device).
  bool Open(std::string_view name, std::string_view role, std::string& error);
  AdvertisementReader::ReadBytes Reader();

 private:
  DosFileSystem* files_ = nullptr;
  DosHandle handle_ = -1;
};

// Both files of all advertisements, read in step; false, with one line in error.
struct AllAdvertisementsInput {
  StoredFileInput Ascii;
  StoredFileInput Ansi;
  bool Open(const ProgramSettingsRecord& settings, std::string& error);
};

// A file as small as the last advertisement, whole; false when it cannot be read as a file
// (missing, a directory, a device), which is no error for whoever only looks into it.
bool ReadSmallFile(std::string_view name, std::string& bytes);

// The line for a read error of the reader.
std::string ReadErrorLine(const AdvertisementReader& reader, const ProgramSettingsRecord& settings);

// When the journal of a change killed part way lies beside the files: the line that says so.
std::string KilledChangeNote(const ProgramSettingsRecord& settings);

}  // namespace vek
