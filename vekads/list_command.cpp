// list and search: one line, TSV row or JSON object per advertisement, streamed from the
// files, so that memory does not grow with their number.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vekads/advertisement_reader.h"
#include "vekads/commands.h"
#include "vekads/node_files.h"
#include "vekads/output_text.h"

namespace vek {
namespace {

// Indexed by field number alongside ad.Typed and ad.Plain, so the order here has to follow the
// order of the advertisement's fields. Scripts read these as JSON keys.
constexpr std::array<std::string_view, kAdvertisementFields> kJsonNames = {
    "bbs_name", "sysop_name", "phone_numbers", "hours", "baud_rates", "other_information"};
constexpr size_t kNameColumn = 30;
constexpr size_t kSysopColumn = 22;

void Put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The width is counted on the CP437 bytes, one to a character, because the converted text may have
// another length in bytes. A name of 10 bytes in the 30-wide column gets 20 blanks; one of 30 or
// more gets none and is not cut, so the rest of its row moves right.
std::string Padded(std::string_view cp437, size_t width) {
  std::string padded = ShownOnTerminal(cp437);
  if (cp437.size() < width) padded.append(width - cp437.size(), ' ');
  return padded;
}

// Writes one list in the chosen form: Begin, then the advertisements and unparsed parts in order,
// then End. It keeps a reference to the settings, which must outlive it.
class Listing {
 public:
  Listing(OutputForm form, const ProgramSettingsRecord& settings)
      : form_(form), settings_(settings) {}

  void Begin() {
    if (form_ == OutputForm::kJson) Put("[");
  }

  void Advertisement(const StoredAdvertisement& ad) {
    const AdvertisementFields& plain = ad.Plain;
    std::string line;
    switch (form_) {
      case OutputForm::kText: {
        // Room for the longest 64-bit number: 20 digits, two blanks and the ending zero make 23.
        char number[24];
        std::snprintf(number, sizeof number, "%5zu  ", ad.Number);
        line = number + Padded(plain[kBbsName], kNameColumn) + "  " +
               Padded(plain[kSysopName], kSysopColumn) + "  " +
               ShownOnTerminal(plain[kPhoneNumbers]);
        // The file named is the one that does hold the advertisement, the other lacking it.
        if (!ad.Ascii.Present || !ad.Ansi.Present) {
          line += "  [only in " +
                  ShownOnTerminal(ad.Ascii.Present ? settings_.AllAdsAsciiPath
                                                   : settings_.AllAdsAnsiPath) +
                  "]";
        }
        break;
      }
      case OutputForm::kTsv:
        line = std::to_string(ad.Number);
        for (const String255& field : plain) line += "\t" + TsvField(field);
        break;
      case OutputForm::kJson:
        // The separator goes before each object, since whether another follows is not known yet.
        // This form therefore returns without the shared line end below, which would otherwise
        // stand between an object and its comma.
        line = first_ ? "\n" : ",\n";
        line += "{\"number\":" + std::to_string(ad.Number);
        for (size_t field = 0; field < kAdvertisementFields; ++field) {
          line += ",\"" + std::string(kJsonNames[field]) +
                  "\":{\"typed\":" + JsonString(ad.Typed[field]) +
                  ",\"plain\":" + JsonString(plain[field]) + "}";
        }
        line += ",\"in_ascii_file\":" + std::string(ad.Ascii.Present ? "true" : "false");
        line += ",\"in_ansi_file\":" + std::string(ad.Ansi.Present ? "true" : "false") + "}";
        first_ = false;
        Put(line);
        return;
    }
    Put(line + "\n");
  }

  // In the text list in its place; beside the output for scripts, which want rows alone.
  void Unparsed(const UnparsedPart& part) {
    const std::string line =
        ShownOnTerminal(part.File == StoredFile::kAscii ? settings_.AllAdsAsciiPath
                                                        : settings_.AllAdsAnsiPath) +
        ": " + DescribeUnparsed(part);
    // Seven blanks are the width of the number column, five digits and two blanks, so the note
    // lines up with the BBS names.
    if (form_ == OutputForm::kText) {
      Put("       " + line + "\n");
    } else {
      SayNote(line);
    }
  }

  void End() {
    // With no advertisement written the output is "[]" and a line end; otherwise the bracket gets
    // a line of its own.
    if (form_ == OutputForm::kJson) Put(first_ ? "]\n" : "\n]\n");
    std::fflush(stdout);
  }

 private:
  OutputForm form_;
  const ProgramSettingsRecord& settings_;
  bool first_ = true;
};

// Both forms of a field are searched, so a text found in just one of them still counts. Fields are
// looked at one by one: a needle running from one into the next does not match.
bool Matches(const StoredAdvertisement& ad, std::string_view needle) {
  for (size_t field = 0; field < kAdvertisementFields; ++field) {
    if (ContainsAnyCase(ad.Plain[field], needle) || ContainsAnyCase(ad.Typed[field], needle))
      return true;
  }
  return false;
}

// Every advertisement that passes the filter, and with `unparsed` every part that is none.
template <class Filter>
int ListWhere(const VekadsOptions& options, const ProgramSettingsRecord& settings, Filter keep,
              bool unparsed) {
  AllAdvertisementsInput input;
  std::string error;
  if (!input.Open(settings, error)) return SayError(error);
  if (const std::string note = KilledChangeNote(settings); !note.empty()) SayNote(note);
  // The reader pulls its bytes through functions that point into input, so input has to be
  // declared first and outlive it.
  AdvertisementReader reader(input.Ascii.Reader(), input.Ansi.Reader());
  Listing listing(options.Form, settings);
  listing.Begin();
  // Each advertisement waits for the next one, and the parts after it with it: the last one
  // gets its typed other information from the last-advertisement file.
  std::optional<StoredAdvertisement> held;
  std::vector<UnparsedPart> after_held;
  // The filter runs here rather than on reading, so that it sees the last advertisement with its
  // typed other information filled in. The parts held back follow their advertisement, and both
  // places are left empty for the next.
  const auto flush = [&] {
    if (held && keep(*held)) listing.Advertisement(*held);
    held.reset();
    for (const UnparsedPart& part : after_held) listing.Unparsed(part);
    after_held.clear();
  };
  StoredAdvertisement ad;
  UnparsedPart part;
  // For advertisement 1, an unparsed part, advertisement 2: 1 is held, the part queued behind it,
  // and 2 makes flush write 1 and then the part. Written at once, the part would come out ahead of
  // 1.
  for (AdvertisementReader::Item item;
       (item = reader.Next(ad, part)) != AdvertisementReader::Item::kEnd;) {
    if (item == AdvertisementReader::Item::kUnparsed) {
      if (!unparsed) continue;
      if (held) {
        after_held.push_back(std::move(part));
      } else {
        listing.Unparsed(part);
      }
    } else {
      flush();
      held = std::move(ad);
    }
  }
  // When the last-advertisement file cannot be read, the held one is listed as the reader gave it.
  if (held) {
    std::string last_ad;
    if (ReadSmallFile(settings.LastAdAnsiPath, last_ad)) TakeTypedOtherInformation(*held, last_ad);
  }
  flush();
  listing.End();
  // Asked after End, so whatever was read before the failure is already listed and a JSON array is
  // closed.
  if (reader.Error() != 0) return SayError(ReadErrorLine(reader, settings));
  return 0;
}

}  // namespace

int RunList(const VekadsOptions& options, const ProgramSettingsRecord& settings) {
  if (!options.Operands.empty())
    return SayError("list takes no arguments (did you mean search or show?)");
  return ListWhere(
      options, settings, [](const StoredAdvertisement&) { return true; }, true);
}

int RunSearch(const VekadsOptions& options, const ProgramSettingsRecord& settings) {
  if (options.Operands.size() != 1 || options.Operands[0].empty())
    return SayError("search takes one text to look for (in quotes when it holds spaces)");
  // Converted once, because the stored fields it is compared with are CP437. The filter refers to
  // this string, which lives until ListWhere returns.
  const std::string needle = Cp437FromTerminal(options.Operands[0]);
  return ListWhere(
      options, settings, [&needle](const StoredAdvertisement& ad) { return Matches(ad, needle); },
      false);
}

}  // namespace vek
