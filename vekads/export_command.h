// `vekads export`: the advertisements published as a web page (--html=FILE), pictures
// (--png=DIR) and a text list (--text=FILE), any of them in one run.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "vekads/exported_ads.h"

namespace vek {

struct ExportTargets {
  std::string HtmlFile;
  std::string PictureDirectory;
  std::string TextFile;
};

// The export's own options; empty when they are good, else the line that says what is wrong.
std::string ReadExportOptions(std::span<const std::string_view> options, ExportTargets& targets);

// Every target is checked before the first is written, so a bad one leaves the others as
// they were. Says on out what it wrote, on err (one line) why it stopped; the exit code.
int RunExport(const ExportTargets& targets, std::span<const ExportedAd> ads,
              std::string_view generated_at, std::ostream& out, std::ostream& err);

// Now, as the generated-at line shows it: "2026-12-26 06:52 UTC".
std::string GeneratedNow();

}  // namespace vek
