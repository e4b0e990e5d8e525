#include "vekads/png_export.h"

#include <ansilove.h>
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <regex>
#include <set>

#include "vekads/output_file.h"

namespace vek {
namespace {

// The door sets white on black before it shows the advertisement files.
constexpr std::string_view kDoorsColour = "\x1b[0;1;37m";
constexpr size_t kNameLetters = 32;

// Our own pictures, and no other file of the directory.
const std::regex kOurPicture(R"(ad-[0-9]{5,}(-[a-z0-9-]*)?\.png)");

// Of the control sequences only the colours: the door stores no other, and a cursor moved
// far down by a hand edit would ask libansilove for a picture of millions of rows.
std::string ColoursOnly(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\x1b' || i + 1 >= text.size() || text[i + 1] != '[') {
      kept += text[i++];
      continue;
    }
    size_t end = i + 2;
    while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x3f) ++end;
    if (end < text.size() && text[end] == 'm') kept.append(text.substr(i, end + 1 - i));
    i = end < text.size() ? end + 1 : end;
  }
  return kept;
}

}  // namespace

std::string PictureName(const ExportedAd& ad) {
  char number[32];
  std::snprintf(number, sizeof number, "ad-%05zu", ad.Number);
  std::string name = number;
  std::string letters;
  for (const char c : ad.BbsName) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && std::isalnum(byte) != 0) {
      letters += static_cast<char>(std::tolower(byte));
    } else if (!letters.empty() && letters.back() != '-') {
      letters += '-';
    }
    if (letters.size() >= kNameLetters) break;
  }
  while (!letters.empty() && letters.back() == '-') letters.pop_back();
  if (!letters.empty()) name += "-" + letters;
  return name + ".png";
}

std::string DrawPicture(std::string_view stored, std::string& png) {
  std::string text(kDoorsColour);
  text += ColoursOnly(stored);
  ansilove_ctx context{};
  ansilove_options options{};
  if (ansilove_init(&context, &options) != 0) return "libansilove would not start";
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  // libansilove reads the text where it stands: it maps a file itself only in loadfile.
  context.buffer = reinterpret_cast<uint8_t*>(text.data());
  context.length = text.size();
  context.maplen = 0;
  std::string problem;
  if (ansilove_ansi(&context, &options) != 0) {
    problem = context.error == ANSILOVE_FORMAT_ERROR ? "nothing to draw" : ansilove_error(&context);
  } else {
    png.assign(reinterpret_cast<const char*>(context.png.buffer),
               static_cast<size_t>(context.png.length));
  }
  context.buffer = static_cast<uint8_t*>(MAP_FAILED);  // ours: nothing for clean to unmap
  ansilove_clean(&context);
  return problem;
}

std::string ExportPictures(std::span<const ExportedAd> ads, const std::string& directory,
                           size_t& written) {
  written = 0;
  if (std::string problem = OutputDirectoryProblem(directory); !problem.empty()) return problem;
  std::set<std::string> names;
  std::string png;
  for (const ExportedAd& ad : ads) {
    const std::string name = PictureName(ad);
    if (std::string problem = DrawPicture(ad.AnsiBlock, png); !problem.empty())
      return directory + "/" + name + ": " + problem;
    if (std::string problem = WriteOutputFile(directory + "/" + name, png); !problem.empty())
      return problem;
    names.insert(name);
    ++written;
  }
  const std::string list_path = directory + "/" + std::string(kListPictureName);
  if (ads.empty()) {
    unlink(list_path.c_str());  // an empty list draws nothing, and the old one is gone
  } else {
    std::string list;
    const size_t shown = std::min(ads.size(), kListPictureAds);
    for (size_t i = 0; i < shown; ++i) {
      list += kDoorsColour;
      list += ads[ads.size() - 1 - i].AnsiBlock;
    }
    if (std::string problem = DrawPicture(list, png); !problem.empty())
      return list_path + ": " + problem;
    if (std::string problem = WriteOutputFile(list_path, png); !problem.empty()) return problem;
    ++written;
  }
  // An advertisement deleted since the last export takes its picture with it.
  if (DIR* entries = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(entries)) {
      const std::string name = entry->d_name;
      if (std::regex_match(name, kOurPicture) && !names.contains(name))
        unlink((directory + "/" + name).c_str());
    }
    closedir(entries);
  }
  return {};
}

}  // namespace vek
