#include "host/test/caller_terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

struct ColourCase {
  const char* Sent;
  int Column;
  uint8_t Char;
  uint8_t Attr;  // as the PC would show it
};

// What the door's ANSI colour sequences look like on the caller's screen.
TEST(CallerTerminalTest, ShowsAnsiColoursAsThePcWould) {
  const ColourCase cases[] = {
      {"\x1b[0;1;33mY", 1, 'Y', 0x0E},     // bold yellow
      {"\x1b[0;31;44mr", 2, 'r', 0x14},    // red on blue
      {"\x1b[0;5;37;40mb", 3, 'b', 0x87},  // blinking light grey
      {"\x1b[0;7mv", 4, 'v', 0x70},        // reverse
      {"\x1b[0mn", 5, 'n', 0x07},          // the terminal's default
      {"\x1b[1mw", 6, 'w', 0x0F},          // bold default: bright white
      {"\x1b[0;92mg", 7, 'g', 0x0A},       // bright green, the aixterm way
      {"\x1b[0;1;36;41mc", 8, 'c', 0x4B},  // bright cyan on red
  };
  CallerTerminal caller;
  for (const ColourCase& c : cases) {
    EXPECT_EQ(TransmitText(caller, c.Sent), std::string_view(c.Sent).size());
    const CallerCell cell = caller.Cell(c.Column, 1);
    EXPECT_EQ(cell.Char, c.Char) << c.Sent + 1;
    EXPECT_EQ(cell.Attr(), c.Attr) << c.Sent + 1;
  }
  EXPECT_TRUE(caller.Cell(6, 1).Bold);
  EXPECT_TRUE(caller.Cell(3, 1).Blink);
  EXPECT_EQ(caller.Row(1), "Yrbvnwgc");
}

TEST(CallerTerminalTest, ShowsCp437GlyphsCursorMovesAndBells) {
  CallerTerminal caller;
  TransmitText(caller, "\x1b[2J\x1b[10;20H\xc9\xcd\xbb \x9b\x84\a\r\n\xb0");
  EXPECT_EQ(caller.Row(10), std::string(19, ' ') + "\xc9\xcd\xbb \x9b\x84");
  EXPECT_EQ(caller.RowUtf8(10), std::string(19, ' ') + "╔═╗ ¢ä");
  EXPECT_EQ(caller.Cell(20, 10).Glyph, U'╔');
  EXPECT_EQ(caller.Row(11), "\xb0");
  EXPECT_EQ(caller.CursorRow(), 11);
  EXPECT_EQ(caller.CursorColumn(), 2);
  EXPECT_EQ(caller.Bells(), 1);
  EXPECT_TRUE(caller.Shows("\xc9\xcd\xbb"));
  EXPECT_EQ(caller.Received(), "\x1b[2J\x1b[10;20H\xc9\xcd\xbb \x9b\x84\a\r\n\xb0");
}

// The door finds the caller through its host, as the port drivers do.
class CallerOnTestHostTest : public testing::Test {
 protected:
  void SetUp() override {
    StartRun();
    host_.SetWire(1, &caller_);
  }
  ComWire& Wire() { return *TheHost().Wire(1); }
  TestHost host_;
  CallerTerminal caller_;
};

TEST_F(CallerOnTestHostTest, TypingAnsweringAndHangingUpShowOnTheWire) {
  EXPECT_EQ(TheHost().Wire(2), nullptr);
  caller_.Type("ab\r");
  EXPECT_EQ(ReceiveAll(Wire()), "ab\r");

  // A terminal answers the cursor-position query, as ANSI detection expects.
  TransmitText(Wire(), "Hi\x1b[6n");
  EXPECT_EQ(ReceiveAll(Wire()), "\x1b[1;3R");
  caller_.SetAnswersQueries(false);
  TransmitText(Wire(), "\x1b[6n");
  EXPECT_EQ(ReceiveAll(Wire()), "");

  caller_.Type("typed ahead");
  Wire().PurgeReceive();
  EXPECT_EQ(ReceiveAll(Wire()), "");
  EXPECT_EQ(caller_.ReceivePurges(), 1);

  EXPECT_TRUE(Wire().Carrier());
  caller_.HangUp();
  EXPECT_FALSE(Wire().Carrier());
  EXPECT_EQ(TransmitText(Wire(), "gone"), 4u);
  EXPECT_FALSE(caller_.Shows("gone")) << "nobody is there to see it";
}

TEST_F(CallerOnTestHostTest, AnswersPromptsOnceTheyShow) {
  caller_.TypeWhenShown("Name?", "Bob\r");
  caller_.TypeWhenShown("Password?", "x\r");
  caller_.HangUpWhenShown("Bye");
  EXPECT_EQ(ReceiveAll(Wire()), "");
  TransmitText(Wire(), "Password? ");  // not yet: the name comes first
  EXPECT_EQ(ReceiveAll(Wire()), "");
  TransmitText(Wire(), "\r\nName? ");
  EXPECT_EQ(ReceiveAll(Wire()), "Bob\rx\r") << "both prompts are on the screen now";
  EXPECT_TRUE(Wire().Carrier());
  TransmitText(Wire(), "\r\nBye");
  EXPECT_FALSE(Wire().Carrier());
  EXPECT_EQ(ReceiveAll(Wire()), "");
}

TEST_F(CallerOnTestHostTest, HoldsBackAndRecordsTheLine) {
  caller_.SetTakesNothing(true);
  EXPECT_EQ(TransmitText(Wire(), "held"), 0u);
  caller_.SetTakesNothing(false);
  EXPECT_EQ(TransmitText(Wire(), "sent"), 4u);
  EXPECT_EQ(caller_.Received(), "sent");

  EXPECT_TRUE(Wire().ClearToSend());
  caller_.SetClearToSend(false);
  EXPECT_FALSE(Wire().ClearToSend());

  Wire().SetLine(19200, 8, 'N', 1);
  EXPECT_EQ(caller_.Line().BitsPerSecond, 19200u);
  EXPECT_EQ(caller_.Line().DataBits, 8);
  EXPECT_EQ(caller_.Line().Parity, 'N');
  EXPECT_EQ(caller_.Line().StopBits, 1);
  Wire().SetModemControl(true, false);
  EXPECT_TRUE(caller_.Dtr());
  EXPECT_FALSE(caller_.Rts());
  Wire().PurgeTransmit();
  EXPECT_EQ(caller_.TransmitPurges(), 1);
  EXPECT_TRUE(Wire().TransmitEmpty());
}

}  // namespace
}  // namespace vek
