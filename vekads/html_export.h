// `vekads export --html`: one static page of every advertisement as a caller's ANSI
// terminal shows it, newest first: CP437 glyphs as Unicode in a monospace font, 80 columns,
// the PC's sixteen colours. No script, nothing fetched: the page works as one file, offline.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vekads/exported_ads.h"

namespace vek {

// generated_at: when the page was made, as it is shown ("2026-12-26 06:52 UTC").
std::string HtmlPage(std::span<const ExportedAd> ads, std::string_view generated_at);

}  // namespace vek
