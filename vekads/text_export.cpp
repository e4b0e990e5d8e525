/*
 * Builds the list as one string: a heading line with the count, then the blocks walked from last
 * to first.
 */
#include "vekads/text_export.h"

#include <algorithm>

namespace vek {

std::string TextList(std::span<const ExportedAd> ads, std::string_view generated_at) {
  // Empty blocks add nothing below, so they are not counted.
  const size_t listed = static_cast<size_t>(
      std::ranges::count_if(ads, [](const ExportedAd& ad) { return !ad.AsciiBlock.empty(); }));
  std::string text = std::to_string(listed);
  text += listed == 1 ? " advertisement" : " advertisements";
  text += ", newest first. Generated ";
  text += generated_at;
  text += ".\r\n";
  for (auto ad = ads.rbegin(); ad != ads.rend(); ++ad) text += ad->AsciiBlock;
  return text;
}

}  // namespace vek
