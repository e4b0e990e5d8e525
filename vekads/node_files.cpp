/*
 * Finds the node's files through the host's DOS file system and turns a failure to open or read
 * one into a line for the user. ReadNodeSettings comes first, as the paths it fills in are what
 * AllAdvertisementsInput opens. The functions that StoredFileInput::Reader returns then feed an
 * AdvertisementReader, whose read error ReadErrorLine puts into words. A reader may be used only
 * after its input's Open succeeded and while that input exists.
 */
#include "vekads/node_files.h"

#include "common/advertisement_files.h"
#include "common/file_error_reason.h"
#include "machine/host.h"
#include "runtime/directory.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

constexpr std::string_view kSettingsName = "VEKBBS.DAT";
// The door looks for it under this name; case does not matter.
constexpr std::string_view kSettingsSearchName = "vekbbs.dat";

}  // namespace

bool ReadNodeSettings(ProgramSettingsRecord& settings, std::string& error) {
  // Asked before opening, so that a wrong directory is called that instead of giving a plain open
  // error.
  if (!FileExists(kSettingsSearchName)) {
    error = "not a node directory: no " + std::string(kSettingsName) + " here";
    return false;
  }
  TextFile file;
  file.Assign(kSettingsName);
  if (const uint16_t open_error = file.TryReset(); open_error != 0) {
    error = std::string(kSettingsName) + ": " + FileErrorReason(open_error);
    return false;
  }
  ReadSettingsFile(file, settings);
  file.TryClose();
  // Both names are needed, since the two files are read in step.
  if (settings.AllAdsAsciiPath.empty() || settings.AllAdsAnsiPath.empty()) {
    error = std::string(kSettingsName) +
            ": lines 3 and 4 name no files of all advertisements (run vekinst, I)";
    return false;
  }
  return true;
}

std::string NamedInSettings(std::string_view name, std::string_view role) {
  return std::string(name) + " (" + std::string(role) + ")";
}

StoredFileInput::~StoredFileInput() {
  // files_ is set at the end of a successful Open, so an input that never opened has nothing to
  // close.
  if (files_ != nullptr) files_->Close(handle_);
}

bool StoredFileInput::Open(std::string_view name, std::string_view role, std::string& error) {
  DosFileSystem& files = TheHost().Files();
  // A device would give bytes for ever, or wait for them.
  if (uint8_t attributes = 0; files.Attributes(name, attributes) == 0) {
    if (attributes & dos_attribute::kDirectory) {
      error = NamedInSettings(name, role) + ": a directory, not a file";
      return false;
    }
    if (attributes & dos_attribute::kDevice) {
      error = NamedInSettings(name, role) + ": a device, not a file";
      return false;
    }
  }
  DosHandle handle = -1;
  const uint16_t open_error = files.Open(name, DosAccess::Read, handle);
  if (open_error != 0) {
    error = NamedInSettings(name, role) + ": " + FileErrorReason(open_error);
    if (const std::string note = files.NameNote(name); !note.empty()) error += "; " + note;
    return false;
  }
  files_ = &files;
  handle_ = handle;
  return true;
}

AdvertisementReader::ReadBytes StoredFileInput::Reader() {
  // The function holds a pointer to this input, which is why the class cannot be copied. Its
  // result is the file system's error code, 0 for success, with the count of bytes in done.
  return [this](char* buffer, size_t capacity, size_t& done) {
    return files_->Read(handle_, buffer, capacity, done);
  };
}

bool AllAdvertisementsInput::Open(const ProgramSettingsRecord& settings, std::string& error) {
  // If the second file fails, the first stays open until its destructor closes it, and error
  // speaks of the second.
  return Ascii.Open(settings.AllAdsAsciiPath, kAllAsciiRole, error) &&
         Ansi.Open(settings.AllAdsAnsiPath, kAllAnsiRole, error);
}

bool ReadSmallFile(std::string_view name, std::string& bytes) {
  StoredFileInput input;
  std::string ignored;
  if (!input.Open(name, "", ignored)) return false;
  const AdvertisementReader::ReadBytes read = input.Reader();
  constexpr size_t kLongest = 64 * 1024;  // far more than one advertisement
  // Sized to the limit for the read, then cut to what came: a 300-byte file leaves 300 bytes, an
  // empty one an empty string and still true. After false, bytes holds nothing to use.
  bytes.resize(kLongest);
  size_t done = 0;
  if (read(bytes.data(), kLongest, done) != 0) return false;
  bytes.resize(done);
  return true;
}

std::string ReadErrorLine(const AdvertisementReader& reader,
                          const ProgramSettingsRecord& settings) {
  const bool ascii = reader.ErrorFile() == StoredFile::kAscii;
  return NamedInSettings(ascii ? settings.AllAdsAsciiPath : settings.AllAdsAnsiPath,
                         ascii ? kAllAsciiRole : kAllAnsiRole) +
         ": " + FileErrorReason(reader.Error());
}

std::string KilledChangeNote(const ProgramSettingsRecord& settings) {
  // The journal's name is derived from the ASCII file's path, and its mere presence is the sign;
  // it is neither read nor changed here.
  const std::string journal = AdvertisementJournalName(settings.AllAdsAsciiPath);
  if (!FileExists(journal)) return {};
  return journal +
         ": a store or deletion was stopped part way; the door's next store or listing, or "
         "vekads delete, puts it back";
}

}  // namespace vek
