// delete: advertisements out of both files of all advertisements, as the door changes its
// files: the five locks in the door's order, what a killed store left put back first, every
// change recorded in the undo journal before it is made. A door storing meanwhile waits for
// the locks as it waits for another node; vekads killed at any moment leaves each
// advertisement whole in every file or in none, and the next store, listing or deletion puts
// back the rest.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "common/advertisement_files.h"
#include "common/file_error_reason.h"
#include "runtime/directory.h"
#include "vekads/ad_numbers.h"
#include "vekads/commands.h"
#include "vekads/find_ads.h"
#include "vekads/node_files.h"
#include "vekads/output_text.h"

namespace vek {
namespace {

struct ByteRange {
  int64_t Offset;
  size_t Size;
};

AdvertisementReader::ReadBytes MemoryReader(const std::string& bytes) {
  return [&bytes, position = size_t{0}](char* buffer, size_t capacity, size_t& done) mutable {
    done = std::min(capacity, bytes.size() - position);
    std::copy_n(bytes.data() + position, done, buffer);
    position += done;
    return uint16_t{0};
  };
}

// The stop signals wait while the files are changed, as the door finishes a store first.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, &saved_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

std::string Summary(const StoredAdvertisement& ad) {
  std::string line = std::to_string(ad.Number) + "  " + ShownOnTerminal(ad.Plain[kBbsName]);
  if (!ad.Plain[kSysopName].empty()) line += "  (" + ShownOnTerminal(ad.Plain[kSysopName]) + ")";
  return line;
}

// The file from `from` on without the ranges, which lie after `from`, in order.
std::string WithoutRanges(const std::string& bytes, int64_t from,
                          const std::vector<ByteRange>& ranges) {
  std::string kept;
  auto at = static_cast<size_t>(from);
  for (const ByteRange& range : ranges) {
    const auto offset = static_cast<size_t>(range.Offset);
    kept.append(bytes, at, offset - at);
    at = offset + range.Size;
  }
  kept.append(bytes, at, std::string::npos);
  return kept;
}

// Takes the advertisements' blocks out of one file of all advertisements, in one change.
uint16_t RemoveBlocks(TextFile& file, const std::string& bytes, std::vector<ByteRange> ranges) {
  if (ranges.empty()) return 0;
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.Offset < b.Offset; });
  const int64_t from = ranges.front().Offset;
  return file.TrySplice(from, WithoutRanges(bytes, from, ranges));
}

bool SameAd(const StoredAdvertisement& a, const StoredAdvertisement& b) {
  return a.Ascii.Present == b.Ascii.Present && a.Ansi.Present == b.Ansi.Present &&
         a.Ascii.Bytes == b.Ascii.Bytes && a.Ansi.Bytes == b.Ansi.Bytes;
}

std::string_view RoleOf(AdvertisementFiles& files, const TextFile* file) {
  if (file == &files.AllAscii) return kAllAsciiRole;
  if (file == &files.AllAnsi) return kAllAnsiRole;
  if (file == &files.Log) return "advertisement log";
  if (file == &files.LastAscii) return "last advertisement, ASCII";
  return "last advertisement, ANSI";
}

// Under the five locks: the advertisements confirmed, found again where they are now, out of
// the files. False, with one line in error, when nothing was changed.
// `shown` holds them as the sysop confirmed them, or is null (--yes); `deleted` gets them as
// they were deleted.
bool DeleteUnderLocks(const ProgramSettingsRecord& settings, const std::vector<size_t>& numbers,
                      const FoundAds* shown, FoundAds& deleted, std::string& error) {
  const StopSignalsHeld held;
  AdvertisementFiles files;
  files.Assign(settings);
  std::vector<TextFile*> open;
  for (TextFile* file : files.Stored()) {
    const uint16_t open_error = file->TryAppend();
    if (open_error == 0) {
      open.push_back(file);
      continue;
    }
    const bool needed = file == &files.AllAscii || file == &files.AllAnsi;
    if (open_error == dos_error::kFileNotFound && !needed) continue;  // nothing to lock in it
    error = NamedInSettings(file->Name(), RoleOf(files, file)) + ": " + FileErrorReason(open_error);
    return false;
  }
  for (TextFile* file : open) file->Lock();
  const bool killed_change = FileExists(files.Journal.Name());
  if (const uint16_t recover_error = files.Journal.Recover(open); recover_error != 0) {
    error = files.Journal.Name() +
            ": the change stopped part way that it records cannot be put back: " +
            FileErrorReason(recover_error);
    return false;
  }
  if (killed_change)
    SayNote(files.Journal.Name() + ": put back what a change stopped part way left");
  for (TextFile* file : open) file->Journal(&files.Journal);

  std::string ascii, ansi;
  for (auto [file, bytes] :
       {std::pair{&files.AllAscii, &ascii}, std::pair{&files.AllAnsi, &ansi}}) {
    if (const uint16_t read_error = file->TryReadFrom(0, *bytes); read_error != 0) {
      error =
          NamedInSettings(file->Name(), RoleOf(files, file)) + ": " + FileErrorReason(read_error);
      return false;
    }
  }
  // The newest advertisement that stays becomes the last advertisement, when the newest goes.
  AdvertisementReader reader(MemoryReader(ascii), MemoryReader(ansi));
  FoundAds& now = deleted;
  StoredAdvertisement newest_kept;
  bool any_kept = false;
  StoredAdvertisement ad;
  UnparsedPart part;
  for (AdvertisementReader::Item item;
       (item = reader.Next(ad, part)) != AdvertisementReader::Item::kEnd;) {
    if (item != AdvertisementReader::Item::kAdvertisement) continue;
    now.Count = ad.Number;
    if (std::find(numbers.begin(), numbers.end(), ad.Number) != numbers.end()) {
      now.ByNumber.emplace(ad.Number, std::move(ad));
    } else {
      newest_kept = std::move(ad);
      any_kept = true;
    }
  }
  if (reader.Error() != 0) {
    error = ReadErrorLine(reader, settings);
    return false;
  }
  if (const auto missing = MissingNumbers(numbers, now); !missing.empty() && shown == nullptr) {
    error = OutOfRangeLine(missing, now.Count);
    return false;
  }
  for (const size_t number : numbers) {
    if (shown == nullptr) break;
    const auto found = now.ByNumber.find(number);
    if (found == now.ByNumber.end() || !SameAd(found->second, shown->ByNumber.at(number))) {
      error = "advertisement " + std::to_string(number) +
              " changed while you were asked (another vekads?); nothing deleted, see vekads list";
      return false;
    }
  }

  std::vector<ByteRange> in_ascii, in_ansi;
  for (const auto& [number, gone] : now.ByNumber) {
    if (gone.Ascii.Present) in_ascii.push_back({gone.Ascii.Offset, gone.Ascii.Bytes.size()});
    if (gone.Ansi.Present) in_ansi.push_back({gone.Ansi.Offset, gone.Ansi.Bytes.size()});
  }
  uint16_t write_error = RemoveBlocks(files.AllAscii, ascii, in_ascii);
  if (write_error == 0) write_error = RemoveBlocks(files.AllAnsi, ansi, in_ansi);
  const bool newest_goes = now.ByNumber.contains(now.Count);
  if (newest_goes) {
    for (auto [file, block] : {std::pair{&files.LastAscii, &newest_kept.Ascii},
                               std::pair{&files.LastAnsi, &newest_kept.Ansi}}) {
      if (write_error != 0 || !file->IsOpen()) continue;
      write_error = file->TrySplice(0, any_kept ? block->Bytes : std::string());
    }
  }
  if (write_error == 0) write_error = files.Journal.Commit();
  if (write_error != 0) {
    error = "the files could not be written (" + FileErrorReason(write_error) +
            "); they were put back, nothing deleted";
    return false;  // the files' own ends put back what was changed, under the locks
  }
  for (TextFile* file : open) file->Close();
  return true;
}

bool Confirmed(size_t count) {
  std::printf("Delete %s? [y/N] ", count == 1 ? "this advertisement" : "these advertisements");
  std::fflush(stdout);
  std::string answer;
  std::getline(std::cin, answer);
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace

int RunDelete(const VekadsOptions& options, const ProgramSettingsRecord& settings) {
  std::vector<size_t> numbers;
  std::string error;
  if (!ParseAdNumbers(options.Operands, numbers, error)) return SayError(error);
  if (!options.Yes && isatty(STDIN_FILENO) == 0)
    return SayError("delete asks on a terminal; give --yes to delete without asking");
  // Asked first, without the locks, so that no door waits while the sysop thinks; then
  // found again under the locks, where they must be as they were shown.
  FoundAds confirmed;
  if (!options.Yes) {
    AllAdvertisementsInput input;
    if (!input.Open(settings, error)) return SayError(error);
    AdvertisementReader reader(input.Ascii.Reader(), input.Ansi.Reader());
    if (!FindAds(reader, numbers, confirmed)) return SayError(ReadErrorLine(reader, settings));
    if (const auto missing = MissingNumbers(numbers, confirmed); !missing.empty())
      return SayError(OutOfRangeLine(missing, confirmed.Count));
    for (const size_t number : numbers)
      std::printf("%s\n", Summary(confirmed.ByNumber.at(number)).c_str());
    if (!Confirmed(numbers.size())) {
      std::printf("Nothing deleted.\n");
      return 1;
    }
  } else {
    // The first look only finds a file the door cannot use (a directory, a device).
    AllAdvertisementsInput input;
    if (!input.Open(settings, error)) return SayError(error);
  }
  const FoundAds* shown = options.Yes ? nullptr : &confirmed;
  FoundAds deleted;
  if (!DeleteUnderLocks(settings, numbers, shown, deleted, error)) return SayError(error);
  for (const size_t number : numbers)
    std::printf("Deleted %s\n", Summary(deleted.ByNumber.at(number)).c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace vek
