#include "vekads/text_export.h"

namespace vek {

std::string TextList(std::span<const ExportedAd> ads, std::string_view generated_at) {
  std::string text = std::to_string(ads.size());
  text += ads.size() == 1 ? " advertisement" : " advertisements";
  text += ", newest first. Generated ";
  text += generated_at;
  text += ".\r\n";
  for (auto ad = ads.rbegin(); ad != ads.rend(); ++ad) text += ad->AsciiBlock;
  return text;
}

}  // namespace vek
