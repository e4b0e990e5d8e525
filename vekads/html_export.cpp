#include "vekads/html_export.h"

#include <array>
#include <cstdio>
#include <vector>

#include "host/cp437.h"
#include "vekads/caller_screen.h"

namespace vek {
namespace {

// The PC's text colours, in its own order (CGA and VGA agree).
constexpr std::array<std::string_view, 16> kPcColours = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Light grey on black needs no class: it is the screen's own colour.
constexpr uint8_t kPlainForeground = 7;

// A row is as high as the font's full block, so that block art of one row meets the next's as
// on the caller's screen.
constexpr std::string_view kPageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Advertised boards</title>
<style>
body { background: #000000; color: #aaaaaa; margin: 1em;
       font-family: "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace; }
h1, h2, p { font-weight: normal; }
h1 { font-size: 1.3em; color: #ffffff; }
h2 { font-size: 1em; color: #55ffff; margin: 1.5em 0 0.3em; }
pre { margin: 0; width: 80ch; line-height: 1.17; font-family: inherit; font-size: 1em;
      background: #000000; color: #aaaaaa; white-space: pre; overflow: hidden; }
)";

// Blinking text goes and comes back, its background stays; not for readers who asked for
// less motion.
constexpr std::string_view kPageBodyStart = R"(@keyframes blink { 50% { color: transparent; } }
@media (prefers-reduced-motion: no-preference) { .k { animation: blink 1s steps(1) infinite; } }
</style>
</head>
<body>
<h1>Advertised boards</h1>
)";

constexpr std::string_view kPageEnd = "</body>\n</html>\n";

std::string ColourRules() {
  std::string rules;
  for (size_t colour = 0; colour < kPcColours.size(); ++colour) {
    rules +=
        ".f" + std::to_string(colour) + " { color: " + std::string(kPcColours[colour]) + "; }\n";
  }
  for (size_t colour = 1; colour < 8; ++colour) {
    rules += ".b" + std::to_string(colour) + " { background: " + std::string(kPcColours[colour]) +
             "; }\n";
  }
  return rules;
}

void AppendEscaped(char32_t glyph, std::string& html) {
  switch (glyph) {
    case U'&':
      html += "&amp;";
      break;
    case U'<':
      html += "&lt;";
      break;
    case U'>':
      html += "&gt;";
      break;
    default:
      AppendGlyphAsUtf8(glyph, html);
  }
}

// A text of this program's own, in UTF-8.
void AppendEscapedUtf8(std::string_view text, std::string& html) {
  for (const char c : text) {
    if (c == '&' || c == '<' || c == '>') {
      AppendEscaped(static_cast<char32_t>(c), html);
    } else {
      html += c;
    }
  }
}

// A blank shows its background alone, so it may join the run before it whatever its
// foreground.
bool IsBlank(const ScreenCell& cell) {
  return cell.Glyph == U' ' || cell.Glyph == 0x00A0;
}

bool SameLook(const ScreenCell& run, const ScreenCell& cell) {
  return run.Background == cell.Background && run.Blink == cell.Blink &&
         (run.Foreground == cell.Foreground || IsBlank(cell));
}

bool Plain(const ScreenCell& cell) {
  return cell.Foreground == kPlainForeground && cell.Background == 0 && !cell.Blink;
}

void OpenRun(const ScreenCell& look, std::string& html) {
  if (Plain(look)) return;
  html += "<span class=\"f";
  html += std::to_string(look.Foreground);
  if (look.Background != 0) {
    html += " b";
    html += std::to_string(look.Background);
  }
  if (look.Blink) html += " k";
  html += "\">";
}

void CloseRun(const ScreenCell& look, std::string& html) {
  if (!Plain(look)) html += "</span>";
}

// One row of the screen; the blanks on black at its end show nothing and are left out.
void AppendRow(const ScreenRow& row, std::string& html) {
  size_t end = row.size();
  while (end > 0 && IsBlank(row[end - 1]) && row[end - 1].Background == 0) --end;
  size_t column = 0;
  while (column < end) {
    ScreenCell look = row[column];
    const auto joins = [&look](const ScreenCell& cell) {
      return cell.Background == look.Background && cell.Blink == look.Blink;
    };
    // Blanks join the glyphs after them; a run of blanks alone is plain.
    size_t ahead = column;
    while (ahead < end && IsBlank(row[ahead]) && joins(row[ahead])) ++ahead;
    look.Foreground = ahead < end && joins(row[ahead]) ? row[ahead].Foreground : kPlainForeground;
    OpenRun(look, html);
    while (column < end && SameLook(look, row[column])) AppendEscaped(row[column++].Glyph, html);
    CloseRun(look, html);
  }
  html += '\n';
}

}  // namespace

std::string HtmlPage(std::span<const ExportedAd> ads, std::string_view generated_at) {
  std::string html;
  size_t stored = 0;
  for (const ExportedAd& ad : ads) stored += ad.AnsiBlock.size();
  html.reserve(4096 + stored * 2);
  html += kPageHead;
  html += ColourRules();
  html += kPageBodyStart;
  html += "<p class=\"generated\">";
  html += std::to_string(ads.size());
  html += ads.size() == 1 ? " advertisement" : " advertisements";
  html += ", newest first. Generated ";
  AppendEscapedUtf8(generated_at, html);
  html += ".</p>\n";

  CallerScreen screen;
  std::vector<ScreenRow> rows;
  for (auto ad = ads.rbegin(); ad != ads.rend(); ++ad) {
    const std::string number = std::to_string(ad->Number);
    html += "<section id=\"ad-" + number + "\">\n<h2>Advertisement " + number +
            "</h2>\n<pre>\n";  // the parser drops the line end after <pre>
    screen.Draw(ad->AnsiBlock, rows);
    for (const ScreenRow& row : rows) AppendRow(row, html);
    html += "</pre>\n</section>\n";
  }
  html += kPageEnd;
  return html;
}

}  // namespace vek
