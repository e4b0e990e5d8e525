#include "door/app/coded_text.h"

#include <string>

#include "door/console/output.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

class CodedTextTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    StartLocalConsole();
  }
};

TEST_F(CodedTextTest, CodesColourTheRestOfTheLine) {
  ShowCoded("         `$Enter Hours");
  EXPECT_EQ(host.ScreenRowTrimmed(1), "         Enter Hours");
  EXPECT_EQ(host.AttrAt(9, 1), 0x07);
  EXPECT_EQ(host.AttrAt(10, 1), 0x0E);
  EXPECT_EQ(Door.CurrentForeground, 14);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(CodedTextTest, EdgeCasesOfCodes) {
  struct Case {
    std::string text;
    std::string shown;
    uint8_t colour_after;
  } cases[] = {
      {"`%", "", 15},                       // only a code: white, an empty line
      {"Joe's BBS`$", "Joe's BBS", 14},     // a code at the very end
      {"1st and only", "1st and only", 7},  // no grave accent: a leading digit is text
      {"`1`2`3", "", 3},                    // three codes in a row end cyan
      {"it`s", "it`s", 7},                  // a grave accent that starts no code is shown
      {"end`", "end`", 7},
      {"``$x", "`x", 14},  // the second grave accent starts the code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartRun();
    StartLocalConsole();
    ShowCoded(c.text);
    EXPECT_EQ(host.ScreenRowTrimmed(1), c.shown);
    EXPECT_EQ(Door.CurrentForeground, c.colour_after);
    EXPECT_EQ(WhereY(), 2);
  }
}

TEST_F(CodedTextTest, WaitForKeyIgnoresTheAmpersand) {
  host.TypeKeys("&x!");
  Run([] { WaitForKey(); });
  ASSERT_TRUE(host.KeysPending());  // "!" is left for later
  EXPECT_EQ(WindowText(), "");      // nothing echoed
}

}  // namespace
}  // namespace vek
