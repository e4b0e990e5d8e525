// show: advertisements as a caller with ANSI colour sees them, or as they are stored.
#include <cstdio>
#include <string>

#include "vekads/ad_numbers.h"
#include "vekads/commands.h"
#include "vekads/find_ads.h"
#include "vekads/node_files.h"
#include "vekads/output_text.h"

namespace vek {
namespace {

// The block ends in the colour its last code chose; the terminal gets its own back.
constexpr std::string_view kColoursOff = "\x1b[0m";

}  // namespace

int RunShow(const VekadsOptions& options, const ProgramSettingsRecord& settings) {
  std::vector<size_t> numbers;
  std::string error;
  if (!ParseAdNumbers(options.Operands, numbers, error)) return SayError(error);
  AllAdvertisementsInput input;
  if (!input.Open(settings, error)) return SayError(error);
  if (const std::string note = KilledChangeNote(settings); !note.empty()) SayNote(note);
  AdvertisementReader reader(input.Ascii.Reader(), input.Ansi.Reader());
  FoundAds found;
  if (!FindAds(reader, numbers, found)) return SayError(ReadErrorLine(reader, settings));
  if (const auto missing = MissingNumbers(numbers, found); !missing.empty())
    return SayError(OutOfRangeLine(missing, found.Count));
  for (const size_t number : numbers) {
    const StoredAdvertisement& ad = found.ByNumber.at(number);
    // Callers without ANSI read the ASCII file: an advertisement found there alone shows so.
    const std::string& stored = ad.Ansi.Present ? ad.Ansi.Bytes : ad.Ascii.Bytes;
    std::string out = options.Raw ? stored : AsCallerSees(stored);
    if (!options.Raw && ad.Ansi.Present) out += kColoursOff;
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace vek
