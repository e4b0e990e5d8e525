/*
 * Reads the advertisements of both all-advertisements files into memory, then writes them as an
 * HTML page, a text list, pictures, or a mix of these. RunExport checks the command line, collects
 * the advertisements and hands them to ExportAds, which does the writing. Problems travel back as
 * a string, empty for success, and RunExport turns one into the exit code through SayError. No
 * output is written until both files have been read to their end, so a read error never leaves a
 * partial export.
 */
#include "vekads/export_command.h"

#include <ctime>
#include <iostream>
#include <vector>

#include "vekads/advertisement_reader.h"
#include "vekads/commands.h"
#include "vekads/html_export.h"
#include "vekads/node_files.h"
#include "vekads/output_file.h"
#include "vekads/output_text.h"
#include "vekads/png_export.h"
#include "vekads/text_export.h"

namespace vek {
namespace {

// What the exports need of an advertisement. One found in the ASCII file alone is drawn from
// its plain block, as a caller without ANSI reads it.
ExportedAd Exported(const StoredAdvertisement& ad) {
  ExportedAd exported;
  exported.Number = ad.Number;
  exported.BbsName = ad.Plain[kBbsName].str();
  exported.AnsiBlock = ad.Ansi.Present ? ad.Ansi.Bytes : ad.Ascii.Bytes;
  // An advertisement found in the ANSI file alone leaves AsciiBlock as constructed.
  if (ad.Ascii.Present) exported.AsciiBlock = ad.Ascii.Bytes;
  return exported;
}

}  // namespace

// Gives the first problem found, or an empty string when at least one target is named and each
// named one passes its check.
std::string ExportTargetsProblem(const ExportTargets& targets) {
  if (targets.HtmlFile.empty() && targets.PictureDirectory.empty() && targets.TextFile.empty())
    return "export: say what to write: --html=FILE, --png=DIR or --text=FILE";
  for (const std::string* file : {&targets.HtmlFile, &targets.TextFile}) {
    if (file->empty()) continue;
    if (std::string problem = OutputFileProblem(*file); !problem.empty()) return problem;
  }
  if (!targets.PictureDirectory.empty()) return OutputDirectoryProblem(targets.PictureDirectory);
  return {};
}

// Stops at the first target that fails: if the page succeeds and the text list fails, the page
// stays, its "wrote" line is already in out, and no pictures are tried.
std::string ExportAds(const ExportTargets& targets, std::span<const ExportedAd> ads,
                      std::string_view generated_at, std::ostream& out) {
  if (std::string problem = ExportTargetsProblem(targets); !problem.empty()) return problem;
  if (!targets.HtmlFile.empty()) {
    if (std::string problem = WriteOutputFile(targets.HtmlFile, HtmlPage(ads, generated_at));
        !problem.empty())
      return problem;
    out << "wrote " << targets.HtmlFile << "\n";
  }
  if (!targets.TextFile.empty()) {
    if (std::string problem = WriteOutputFile(targets.TextFile, TextList(ads, generated_at));
        !problem.empty())
      return problem;
    out << "wrote " << targets.TextFile << "\n";
  }
  if (!targets.PictureDirectory.empty()) {
    size_t written = 0;
    if (std::string problem = ExportPictures(ads, targets.PictureDirectory, written);
        !problem.empty())
      return problem;
    out << "wrote " << written << (written == 1 ? " picture" : " pictures") << " into "
        << targets.PictureDirectory << "\n";
  }
  return {};
}

std::string GeneratedNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The result, such as "2031-05-09 07:04 UTC", takes 20 characters and the closing null, so 32 is
  // enough.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

int RunExport(const VekadsOptions& options, const ProgramSettingsRecord& settings) {
  if (!options.Operands.empty())
    return SayError("export takes no arguments, only --html=FILE, --png=DIR or --text=FILE");
  const ExportTargets targets{options.HtmlFile, options.PictureDirectory, options.TextFile};
  if (std::string problem = ExportTargetsProblem(targets); !problem.empty())
    return SayError(problem);
  AllAdvertisementsInput input;
  std::string error;
  if (!input.Open(settings, error)) return SayError(error);
  if (const std::string note = KilledChangeNote(settings); !note.empty()) SayNote(note);
  AdvertisementReader reader(input.Ascii.Reader(), input.Ansi.Reader());
  std::vector<ExportedAd> ads;
  size_t unparsed = 0;
  StoredAdvertisement ad;
  UnparsedPart part;
  // Next gives kEnd after a read error too, so Error() must be asked after the loop before ads
  // counts as complete.
  for (AdvertisementReader::Item item;
       (item = reader.Next(ad, part)) != AdvertisementReader::Item::kEnd;) {
    if (item == AdvertisementReader::Item::kUnparsed) {
      ++unparsed;
    } else {
      ads.push_back(Exported(ad));
    }
  }
  if (reader.Error() != 0) return SayError(ReadErrorLine(reader, settings));
  if (std::string problem = ExportAds(targets, ads, GeneratedNow(), std::cout); !problem.empty())
    return SayError(problem);
  std::cout.flush();
  // Parts left out are only noted; the exit code stays 0.
  if (unparsed > 0)
    SayNote(std::to_string(unparsed) +
            (unparsed == 1 ? " part of the files is" : " parts of the files are") +
            " no advertisement and left out (vekads list shows where)");
  return 0;
}

}  // namespace vek
