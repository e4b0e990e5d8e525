#include "install/local_console.h"

#include <string>

#include "install/text_window.h"
#include "machine/keyboard.h"
#include "runtime/crt.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

class LocalConsoleTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    CrtInit();
    WindowKitInit();
  }
  // A window of 3 rows of 10 columns inside its frame, at rows 2-4, columns 2-11.
  static void OpenSmallWindow() { OpenWindow(1, 1, 5, 12, 0x1F, 0x1F); }
  std::string Row(int row) const { return host.ScreenRow(row + 1).substr(1, 10); }
};

TEST_F(LocalConsoleTest, CodesChangeTheForegroundOnlyAndTheirColourStays) {
  OpenSmallWindow();
  ShowCodedLocal("a`$b`0c");
  CrtWrite("d");
  EXPECT_EQ(Row(1), "abc       ");
  EXPECT_EQ(Row(2), "d         ");
  EXPECT_EQ(host.AttrAt(2, 2), 0x1F);
  EXPECT_EQ(host.AttrAt(3, 2), 0x1E);  // yellow on the window's blue
  EXPECT_EQ(host.AttrAt(4, 2), 0x1A);
  EXPECT_EQ(host.AttrAt(2, 3), 0x1A);  // the next write keeps light green
}

TEST_F(LocalConsoleTest, CodedLinesEdgeCases) {
  struct Case {
    std::string text, shown;
    uint8_t attr_after;
  };
  const Case cases[] = {
      {"`%", "", 0x1F},          // a code and an empty value: an empty line in white
      {"plain", "plain", 0x1B},  // no code: the current colour
      {"`1`2`3", "", 0x13},      // three codes in a row
      {"it`s", "it`s", 0x1B},    // a grave accent before no code is shown as it is
      {"end`", "end`", 0x1B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartRun();
    CrtInit();
    WindowKitInit();
    OpenSmallWindow();
    TextColor(11);
    ShowCodedLocal(c.text);
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(Row(1), c.shown + std::string(10 - c.shown.size(), ' '));
    EXPECT_EQ(Crt.TextAttr, c.attr_after);
  }
}

TEST_F(LocalConsoleTest, LineInputEchoesEditsAndEndsAtEnter) {
  String255 answer;
  OpenSmallWindow();
  host.TypeKeys("abcdefghijk\b\bXY\b\b\b\b\b");  // the backspaces cross the wrap
  host.TypeKeyCode(KeyCode(72, 0));              // an arrow key types nothing
  host.TypeKeys(
      "\x1b\t\x01Z\x7f"
      "Z\r");
  EXPECT_EQ(Run([&] { answer = ReadLocalLine(); }), 0);
  EXPECT_EQ(answer, "abcdefZ");
  EXPECT_EQ(Row(1), "abcdefZ   ");
  EXPECT_EQ(Row(2), "          ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(LocalConsoleTest, LineInputTakes255CharactersAndNoMore) {
  String255 answer;
  const std::string typed = std::string(254, 'a') + "bcd";
  host.TypeKeys(typed + "\r");
  EXPECT_EQ(Run([&] { answer = ReadLocalLine(); }), 0);
  EXPECT_EQ(answer, std::string(254, 'a') + "b");
  StartRun();
  host.TypeKeys("\r");
  EXPECT_EQ(Run([&] { answer = ReadLocalLine(); }), 0);
  EXPECT_EQ(answer, "");
}

TEST_F(LocalConsoleTest, YesIsYOrYAndAnyOtherKeyIsNo) {
  struct Case {
    const char* what;
    uint16_t key;
    bool yes;
  };
  const Case cases[] = {
      {"Y", KeyCode(0, 'Y'), true},
      {"y", KeyCode(0, 'y'), true},
      {"n", KeyCode(0, 'n'), false},
      {"N", KeyCode(0, 'N'), false},
      {"Enter", KeyCode(0x1C, '\r'), false},
      {"Escape", KeyCode(0x01, 0x1B), false},
      {"Ctrl-C", KeyCode(0x2E, 0x03), false},
      {"F1", KeyCode(59, 0), false},
      {"Shift-F6, whose scan code is a Y", KeyCode(0x59, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    host.TypeKeyCode(c.key);
    host.TypeKeys("x");
    bool yes = !c.yes;
    char next = 0;
    EXPECT_EQ(Run([&] {
                yes = ReadYesNoLocal();
                next = ReadLocalKey();
              }),
              0);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(next, 'x');  // an extended key's scan code is not left for the next question
    EXPECT_EQ(host.ScreenText(), "");  // nothing echoed
  }
}

TEST_F(LocalConsoleTest, WaitKeyLocalIgnoresTheAmpersand) {
  host.TypeKeys("&&x");
  EXPECT_EQ(Run(WaitKeyLocal), 0);
  EXPECT_FALSE(host.KeysPending());
  StartRun();
  host.TypeKeys("&&");
  EXPECT_EQ(Run(WaitKeyLocal), TestHost::kStallExitCode);
}

// Ctrl-C is a key like any other (code 3) wherever one key is read; a typed line takes it as
// Ctrl-Break, as the console's line input did. A stop signal (kill) ends every prompt, with
// the run time's Ctrl-Break code.
TEST_F(LocalConsoleTest, CtrlCIsAKeyButInALineAndAStopSignalEndsEveryPrompt) {
  constexpr int kCtrlBreakExitCode = 255;
  char answer = 0;  // what the prompt gave, where it gives something
  struct Case {
    const char* what;
    std::function<void()> prompt;
    std::string keys;
    int exit_code;  // with Ctrl-C typed
    char answer;
  };
  const Case cases[] = {
      {"line, half typed", [] { ReadLocalLine(); }, "ab\x03\r", kCtrlBreakExitCode, 0},
      {"yes/no", [&] { answer = ReadYesNoLocal() ? 'Y' : 'N'; }, "\x03y", 0, 'N'},
      {"wait for a key", WaitKeyLocal, "&\x03x", 0, 0},
      {"menu key", [&] { answer = ReadLocalKey(); }, "\x03x", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    host.ForgetKeys();
    host.TypeKeys(c.keys);
    host.Stalled = false;
    answer = 0;
    EXPECT_EQ(Run(c.prompt), c.exit_code);
    EXPECT_FALSE(host.Stalled);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(host.KeysPending());  // what follows Ctrl-C is left for the next prompt

    StartRun();
    host.ForgetKeys();
    host.Stalled = false;
    host.StopAfter(host.ElapsedMilliseconds() + 500);
    EXPECT_EQ(Run(c.prompt), kCtrlBreakExitCode);
    EXPECT_FALSE(host.Stalled);
  }
}

}  // namespace
}  // namespace vek
