#include "vekads/export_command.h"

#include <ctime>
#include <ostream>

#include "vekads/html_export.h"
#include "vekads/output_file.h"
#include "vekads/png_export.h"
#include "vekads/text_export.h"

namespace vek {
namespace {

struct ExportOption {
  std::string_view Prefix;
  std::string ExportTargets::*Target;
};

constexpr ExportOption kExportOptions[] = {
    {"--html=", &ExportTargets::HtmlFile},
    {"--png=", &ExportTargets::PictureDirectory},
    {"--text=", &ExportTargets::TextFile},
};

}  // namespace

std::string ReadExportOptions(std::span<const std::string_view> options, ExportTargets& targets) {
  for (const std::string_view option : options) {
    const ExportOption* known = nullptr;
    for (const ExportOption& candidate : kExportOptions)
      if (option.starts_with(candidate.Prefix)) known = &candidate;
    if (known == nullptr) return "export: unknown option " + std::string(option);
    const std::string_view value = option.substr(known->Prefix.size());
    if (value.empty()) return "export: " + std::string(option) + " needs a name after the =";
    targets.*known->Target = std::string(value);
  }
  if (targets.HtmlFile.empty() && targets.PictureDirectory.empty() && targets.TextFile.empty())
    return "export: say what to write: --html=FILE, --png=DIR or --text=FILE";
  return {};
}

int RunExport(const ExportTargets& targets, std::span<const ExportedAd> ads,
              std::string_view generated_at, std::ostream& out, std::ostream& err) {
  std::string problem;
  if (!targets.HtmlFile.empty()) problem = OutputFileProblem(targets.HtmlFile);
  if (problem.empty() && !targets.TextFile.empty()) problem = OutputFileProblem(targets.TextFile);
  if (problem.empty() && !targets.PictureDirectory.empty())
    problem = OutputDirectoryProblem(targets.PictureDirectory);
  if (!problem.empty()) {
    err << "vekads: " << problem << "\n";
    return 1;
  }
  if (!targets.HtmlFile.empty()) {
    problem = WriteOutputFile(targets.HtmlFile, HtmlPage(ads, generated_at));
    if (problem.empty()) out << "wrote " << targets.HtmlFile << "\n";
  }
  if (problem.empty() && !targets.TextFile.empty()) {
    problem = WriteOutputFile(targets.TextFile, TextList(ads, generated_at));
    if (problem.empty()) out << "wrote " << targets.TextFile << "\n";
  }
  if (problem.empty() && !targets.PictureDirectory.empty()) {
    size_t written = 0;
    problem = ExportPictures(ads, targets.PictureDirectory, written);
    if (problem.empty())
      out << "wrote " << written << (written == 1 ? " picture" : " pictures") << " into "
          << targets.PictureDirectory << "\n";
  }
  if (!problem.empty()) {
    err << "vekads: " << problem << "\n";
    return 1;
  }
  return 0;
}

std::string GeneratedNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

}  // namespace vek
