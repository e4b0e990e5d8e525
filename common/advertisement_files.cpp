#include "common/advertisement_files.h"

#include <vector>

#include "common/coded_text.h"
#include "machine/dos_files.h"
#include "runtime/directory.h"
#include "runtime/program.h"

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

std::string LoggedCallerName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '.';
  }
  return shown;
}

namespace {

void WriteLogLine(TextFile& log, std::string_view name, std::string_view bbs_name) {
  log.WriteLine(std::string(name) + " : " + std::string(bbs_name));
}

AdvertisementFields Stripped(const AdvertisementFields& typed) {
  AdvertisementFields plain;
  for (size_t field = 0; field < kAdvertisementFields; ++field)
    plain[field] = StripCodes(typed[field]);
  return plain;
}

}  // namespace

void StoreAdvertisements(AdvertisementFiles& files, std::span<const AdvertisementToStore> ads,
                         void (*between_tries)()) {
  if (ads.empty()) return;
  files.LastAscii.RewriteInPlace();
  files.LastAnsi.RewriteInPlace();
  for (TextFile* file : files.Stored()) file->Lock(between_tries);
  // Earlier versions wrote the last-advertisement files beside their names and renamed them
  // into place; one killed meanwhile left its file there for good.
  for (const TextFile* file : {&files.LastAscii, &files.LastAnsi}) DeleteLeftovers(file->Name());
  if (const uint16_t error = files.Journal.Recover(files.Stored()); error != 0) RunError(error);
  for (TextFile* file : files.Stored()) file->Journal(&files.Journal);

  // Each file takes all its blocks, or its log lines, as one piece: a thousand
  // advertisements cost one append per file, not a thousand.
  std::vector<AdvertisementFields> plain;
  plain.reserve(ads.size());
  for (const AdvertisementToStore& ad : ads) plain.push_back(Stripped(ad.Typed));
  files.AllAscii.BeginBlock();
  for (const AdvertisementFields& fields : plain) WriteAsciiBlock(files.AllAscii, fields);
  files.AllAscii.EndBlock();
  files.AllAnsi.BeginBlock();
  for (size_t i = 0; i < ads.size(); ++i)
    WriteAnsiBlock(files.AllAnsi, ads[i].Typed, plain[i][kOtherInformation]);
  files.AllAnsi.EndBlock();
  files.Log.BeginBlock();
  for (size_t i = 0; i < ads.size(); ++i) {
    WriteLogLine(files.Log, ads[i].LoggedName, ads[i].Typed[kBbsName]);
    if (i + 1 < ads.size()) WriteLogLine(files.Log, ads[i].LoggedName, plain[i][kBbsName]);
  }
  files.Log.EndBlock();
  const AdvertisementToStore& last = ads.back();
  WriteAsciiBlock(files.LastAscii, plain.back());
  files.LastAscii.Flush();
  WriteAnsiBlock(files.LastAnsi, last.Typed, last.Typed[kOtherInformation]);
  files.LastAnsi.Flush();
  files.Log.BeginBlock();
  WriteLogLine(files.Log, last.LoggedName, plain.back()[kBbsName]);
  files.Log.EndBlock();

  if (const uint16_t error = files.Journal.Commit(); error != 0) RunError(error);
  for (TextFile* file : files.Stored()) file->Unlock();
}

}  // namespace vek
