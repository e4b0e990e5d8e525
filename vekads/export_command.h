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

// Every target is checked before the first is written, so that a bad one leaves the others
// as they were; a target that cannot be written leaves what stood there. Says on out what it
// wrote; gives the one line that says why it stopped, or nothing when all went well.
std::string ExportAds(const ExportTargets& targets, std::span<const ExportedAd> ads,
                      std::string_view generated_at, std::ostream& out);

// Why the targets cannot be written, before anything is read; empty when they can.
std::string ExportTargetsProblem(const ExportTargets& targets);

// Now, as the generated-at line shows it: "2026-12-26 06:52 UTC".
std::string GeneratedNow();

}  // namespace vek
