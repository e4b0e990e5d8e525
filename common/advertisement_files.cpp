#include "common/advertisement_files.h"

#include <vector>

#include "machine/dos_files.h"
#include "runtime/directory.h"

namespace vek {

std::string AdvertisementJournalName(std::string_view all_ads_ascii) {
  const size_t name_start = all_ads_ascii.find_last_of("\\/:") + 1;  // 0 when there is none
  const size_t dot = all_ads_ascii.find('.', name_start);
  std::string journal(all_ads_ascii.substr(0, dot));
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : all_ads_ascii.substr(dot + 1);
  journal += extension == "UND" || extension == "und" ? ".UN_" : ".UND";
  return journal;
}

void AdvertisementFiles::Assign(const ProgramSettingsRecord& settings) {
  AllAnsi.Assign(settings.AllAdsAnsiPath);
  AllAscii.Assign(settings.AllAdsAsciiPath);
  Log.Assign(settings.LogFilePath);
  LastAnsi.Assign(settings.LastAdAnsiPath);
  LastAscii.Assign(settings.LastAdAsciiPath);
  Journal.Assign(AdvertisementJournalName(settings.AllAdsAsciiPath));
}

AdvertisementFiles::~AdvertisementFiles() {
  if (Journal.Pending()) Journal.Recover(Stored());
}

void PutBackKilledStore(const ProgramSettingsRecord& settings, void (*between_tries)()) {
  if (!FileExists(AdvertisementJournalName(settings.AllAdsAsciiPath))) return;
  AdvertisementFiles files;
  files.Assign(settings);
  // Opened to be appended to, which changes nothing by itself.
  std::vector<TextFile*> open;
  for (TextFile* file : files.Stored()) {
    const uint16_t error = file->TryAppend();
    if (error == 0) open.push_back(file);
    if (error != 0 && error != dos_error::kFileNotFound) return;
  }
  for (TextFile* file : open) file->Lock(between_tries);
  files.Journal.Recover(open);
  for (TextFile* file : open) file->Close();
}

}  // namespace vek
