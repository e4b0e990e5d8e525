// `vekads export --text`: the ASCII list, newest first, each advertisement's block as the
// door stored it in the ASCII file (CP437, CR LF lines), under one line that says when. One
// that the ASCII file does not hold is not in it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vekads/exported_ads.h"

namespace vek {

std::string TextList(std::span<const ExportedAd> ads, std::string_view generated_at);

}  // namespace vek
