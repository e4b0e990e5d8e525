// `vekads export --png=DIR`: each advertisement, and the list of them, as a picture of the
// caller's 80-column ANSI screen, drawn by libansilove in the PC's 8 x 16 font and colours.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vekads/exported_ads.h"

namespace vek {

// The list picture holds the newest this many: a taller picture is more than a bulletin or
// a viewer shows (200 advertisements are 28 800 pixels high).
inline constexpr size_t kListPictureAds = 200;
inline constexpr std::string_view kListPictureName = "all.png";

// The file name of an advertisement's picture: its number, then its BBS name in letters and
// digits, so that the name says which one ("ad-00012-joes-bbs.png").
std::string PictureName(const ExportedAd& ad);

// The stored bytes drawn as a PNG, starting in white on black as the door shows them, their
// colour sequences followed and no other. Empty when done, else why not.
std::string DrawPicture(std::string_view stored, std::string& png);

// Writes every picture into directory, and removes the pictures of an earlier export that
// name an advertisement no longer there. Empty when done, else one line naming the file.
std::string ExportPictures(std::span<const ExportedAd> ads, const std::string& directory,
                           size_t& written);

}  // namespace vek
