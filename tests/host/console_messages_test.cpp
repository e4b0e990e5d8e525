// The console's messages: what either side reads from the other is taken whole or not at all.
#include "host/console_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

// The first and the last of the 25 by 80 cells are set, so a transfer that shifts or drops cells
// at either end is caught. CursorStart 0x20 has to survive too, since CursorHidden() is true with
// it.
TEST(ConsoleMessagesTest, AScreenComesThroughCellByCellWithItsCursor) {
  VideoMemory sent{};
  sent.Cells[0][0] = {0xB3, 0x1E};
  sent.Cells[24][79] = {'9', 0x87};
  sent.CursorColumn = 79;
  sent.CursorRow = 24;
  sent.CursorStart = 0x20;
  VideoMemory got{};
  ASSERT_TRUE(DecodeScreen(EncodeScreen(sent), got));
  EXPECT_TRUE(std::equal(&sent.Cells[0][0], &sent.Cells[0][0] + 25 * 80, &got.Cells[0][0]));
  EXPECT_EQ(got.CursorColumn, 79);
  EXPECT_EQ(got.CursorRow, 24);
  EXPECT_TRUE(got.CursorHidden());
}

TEST(ConsoleMessagesTest, WhatIsNoWholeScreenLeavesTheScreenAsItWas) {
  const std::string whole = EncodeScreen(VideoMemory{});
  std::string other_kind = whole;
  // The length stays right, so only the kind in the first byte can cause the refusal.
  other_kind[0] = 'K';
  struct Case {
    const char* Name;
    std::string Message;
  };
  const Case cases[] = {
      {"empty", ""},
      {"a byte short", whole.substr(0, whole.size() - 1)},
      {"a byte over", whole + "x"},
      {"another kind", other_kind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    VideoMemory video{};
    // A marker that a blank screen would wipe out: it must still be there after each refused
    // message.
    video.Cells[5][5].Char = 'Z';
    EXPECT_FALSE(DecodeScreen(c.Message, video));
    EXPECT_EQ(video.Cells[5][5].Char, 'Z');
  }
}

TEST(ConsoleMessagesTest, ACursorOffTheScreenIsKeptOffItNotBeyondTheCells) {
  std::string message = EncodeScreen(VideoMemory{});
  // Byte 1 is the column and byte 2 the row. 250 and 200 come back as 80 and 25, one past the last
  // cell, and both must be read as unsigned, since a signed 250 would be -6.
  message[1] = static_cast<char>(250);
  message[2] = static_cast<char>(200);
  VideoMemory video{};
  ASSERT_TRUE(DecodeScreen(message, video));
  EXPECT_EQ(video.CursorColumn, VideoMemory::kColumns);
  EXPECT_EQ(video.CursorRow, VideoMemory::kRows);
}

TEST(ConsoleMessagesTest, AnEndGivesItsCodeAndJunkGivesNone) {
  struct Case {
    std::string Message;
    bool Taken;
    int Code;
  };
  // A code needs the letter E, then digits to the very end, within range: "E99999" is all digits
  // and still refused.
  const Case cases[] = {
      {EncodeEnd(0), true, 0}, {EncodeEnd(255), true, 255}, {"E", false, 0},
      {"E12x", false, 0},      {"E99999", false, 0},        {"K0", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    int code = -1;
    EXPECT_EQ(DecodeEnd(c.Message, code), c.Taken);
    if (c.Taken) {
      EXPECT_EQ(code, c.Code);
    }
  }
}

TEST(ConsoleMessagesTest, FactsKeepEachFieldOnItsLine) {
  ConsoleFacts sent;
  sent.Node = 12;
  // Left as it is, the newline would start a second line reading minutes=999. It travels as a
  // space instead, so the caller's name cannot overwrite the real 7.
  sent.Caller = "A\nminutes=999";
  sent.Minutes = "7";
  sent.Steering = true;
  sent.Holder = "root steers";
  ConsoleFacts got;
  ASSERT_TRUE(DecodeFacts(EncodeFacts(sent), got));
  EXPECT_EQ(got.Node, 12);
  EXPECT_EQ(got.Caller, "A minutes=999");
  EXPECT_EQ(got.Minutes, "7");
  EXPECT_TRUE(got.Steering);
  EXPECT_EQ(got.Holder, "root steers");
  EXPECT_FALSE(DecodeFacts("Snode=1\n", got));
}

}  // namespace
}  // namespace vek
