/*
 * Renders fixture advertisements to a complete HTML page and searches it as plain text, with no
 * HTML parser. The blocks go in oldest first as raw ANSI bytes, and a helper cuts out one
 * advertisement's screen, so that a match elsewhere on the page does not count where the place
 * matters. The checks cover colours, CP437 conversion, escaping, the order of the list, the empty
 * list, and that the page refers to nothing outside itself.
 */
#include "vekads/html_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vekads/export_fixture.h"

namespace vek {
namespace {

using test::FixtureAd;
using test::MakeAd;

std::string Page(const std::vector<FixtureAd>& ads) {
  return HtmlPage(test::Exported(ads), "2026-12-26 06:52 UTC");
}

// What lies between one advertisement's <pre> and </pre>.
std::string Screen(const std::string& page, int number) {
  // The closing quote ends the number, so ad-1 does not find ad-10. If the section is missing, the
  // second search starts at npos and fails too. The 6 below is the length of the opening tag with
  // its line feed.
  const std::string section = "<section id=\"ad-" + std::to_string(number) + "\">";
  const size_t start = page.find("<pre>\n", page.find(section));
  if (start == std::string::npos) return "(no such advertisement)";
  return page.substr(start + 6, page.find("</pre>", start) - start - 6);
}

struct ShownCase {
  const char* Name;
  FixtureAd Ad;
  std::string Shown;  // a piece of the advertisement's screen
};

TEST(HtmlExportTest, ShowsEachAdvertisementInItsColours) {
  // The class numbers are the PC palette's, not the ANSI ones: 31 is red, palette 4, and 1;37 is 7
  // plus 8 for bright, so f15. Plain grey is the default and gets no span. MakeAd starts each
  // field row in bright white, so a value without codes of its own stays in f15.
  const ShownCase kCases[] = {
      {"the labels in white, a name in red blocks after them",
       MakeAd("Red Board", "\x1b[0;31m\xdb\xdb\xdb\x1b[1;37mRed Board"),
       "<span class=\"f15\">BBS Name          : </span><span class=\"f4\">███</span>"
       "<span class=\"f15\">Red Board</span>\n"},
      {"the row of stars after a first blank row", MakeAd("Plain", "Plain"),
       "\n<span class=\"f15\"> *****"},
      {"CP437 art as Unicode", MakeAd("Art", "Art", "\xc9\xcd\xbb \xb0\xb1\xb2"),
       "Other Information : ╔═╗ ░▒▓</span>\n"},
      {"grey needs no class", MakeAd("Grey", "\x1b[0;37mGrey"),
       "<span class=\"f15\">BBS Name          : </span>Grey\n"},
      {"a blank between two colours goes with the first", MakeAd("A B", "\x1b[0;32mA\x1b[0;36m B"),
       "<span class=\"f2\">A </span><span class=\"f3\">B</span>"},
      {"a background and blink of a hand edit", MakeAd("X", "\x1b[0;5;44;33mX"),
       "<span class=\"f6 b1 k\">X</span>"},
      {"blanks on black at the end of a row are left out", MakeAd("Name   ", "Name   "),
       "Name</span>\n"},
      {"markup in a field is text", MakeAd("<b>Joe</b> & Co", "<b>Joe</b> & Co"),
       "&lt;b&gt;Joe&lt;/b&gt; &amp; Co</span>"},
  };
  for (const ShownCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string screen = Screen(Page({c.Ad}), 1);
    EXPECT_NE(screen.find(c.Shown), std::string::npos) << screen;
  }
}

TEST(HtmlExportTest, NothingFromTheFilesBecomesMarkup) {
  // The name and the last field both carry tags; the closing pre tag would end the screen early if
  // it came through. Quotes may stay as they are in text outside an attribute.
  const std::string page = Page({MakeAd("<script>alert(1)</script>", "<script>alert(1)</script>",
                                        "<img src=x onerror=alert(2)> </pre><a href=\"x\">")});
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<a "), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;/pre&gt;&lt;a href=\"x\"&gt;"), std::string::npos);
}

TEST(HtmlExportTest, IsOneFileThatFetchesNothing) {
  const std::string page = Page({MakeAd("Joe's", "Joe's")});
  // The policy's own default-src does not trip the search, as a space and not an equals sign
  // follows it.
  for (const char* reference : {"<script", "<link", "src=", "href=", "url(", "@import"}) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(page.find(reference), std::string::npos);
  }
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

TEST(HtmlExportTest, ListsTheNewestFirstUnderTheGeneratedLine) {
  const std::string page =
      Page({MakeAd("Oldest", "Oldest"), MakeAd("Middle", "Middle"), MakeAd("Newest", "Newest")});
  const size_t generated =
      page.find("3 advertisements, newest first. Generated 2026-12-26 06:52 UTC.");
  // The search minds case, so the words "newest first" in the generated line are not taken for the
  // advertisement.
  const size_t newest = page.find("Newest");
  const size_t middle = page.find("Middle");
  const size_t oldest = page.find("Oldest");
  ASSERT_NE(generated, std::string::npos);
  EXPECT_LT(generated, newest);
  EXPECT_LT(newest, middle);
  EXPECT_LT(middle, oldest);
  EXPECT_LT(page.find("<h2>Advertisement 3</h2>"), page.find("<h2>Advertisement 1</h2>"));
  EXPECT_NE(Screen(page, 3).find("Newest"), std::string::npos);
}

TEST(HtmlExportTest, AnEmptyListIsAPageThatSaysSo) {
  const std::string page = Page({});
  EXPECT_NE(page.find("0 advertisements, newest first."), std::string::npos);
  EXPECT_EQ(page.find("<section"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
}  // namespace vek
