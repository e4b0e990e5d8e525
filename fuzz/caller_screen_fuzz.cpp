// What a caller's screen shows of any stored text, and the web page made of it: a hand-edited
// file may hold any bytes, sequences included. The input is split at each 0xFE byte into the
// parts of a file, drawn one after the other on one screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vekads/caller_screen.h"
#include "vekads/html_export.h"

namespace {

size_t Count(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<vek::ExportedAd> ads;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\xfe', start), input.size());
    ads.push_back(
        vek::ExportedAd{ads.size() + 1, "name", std::string(input.substr(start, end - start)), {}});
    start = end + 1;
  }

  vek::CallerScreen screen;
  std::vector<vek::ScreenRow> rows;
  for (const vek::ExportedAd& ad : ads) {
    screen.Draw(ad.AnsiBlock, rows);
    // The screen's rows and those a byte scrolled off it (a line end, a wrap), no more.
    if (rows.size() > vek::kScreenRows + ad.AnsiBlock.size()) std::abort();
    for (const vek::ScreenRow& row : rows)
      for (const vek::ScreenCell& cell : row)
        if (cell.Foreground > 15 || cell.Background > 7 || cell.Glyph > 0xFFFF) std::abort();
  }

  // Nothing of the files becomes markup: each advertisement is one section, one screen.
  const std::string page = vek::HtmlPage(ads, "now");
  if (Count(page, "<section") != ads.size() || Count(page, "<pre>") != ads.size() ||
      Count(page, "</pre>") != ads.size() || Count(page, "<") != Count(page, ">") ||
      page.find("<script") != std::string::npos)
    std::abort();
  return 0;
}
