#include "door/console/chat.h"

#include <string>

#include "door/console/input.h"
#include "door/console/output.h"
#include "host/test/caller_terminal.h"
#include "tests/support/comm_line.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

const std::string ESC = "\x1b";
const std::string kPrompt = "\xAF";
const std::string kHeader = " The SYSOP wants to chat with you.       [ESC] to exit.";

constexpr uint8_t kHeaderAttr = 0x60;  // black on brown
constexpr uint8_t kSysopAttr = 0x0B;   // light cyan
constexpr uint8_t kCallerAttr = 0x0E;  // yellow

// A chat with a caller on COM1, opened by the sysop's F2 before any other key. A chat left
// without ESC ends the run when the scripted keys run out, so the screens can be read as the
// chat left them.
class ChatTest : public DoorRunTest {
 protected:
  void SetUp() override {
    DoorRunTest::SetUp();
    host.SetWire(1, &caller);
    host.StallLimit = 50;
    host.PressFunctionKey(2);
  }
  void TearDown() override { host.SetWire(1, nullptr); }

  // The chat at a key prompt; gives the key the prompt received.
  char Chat() {
    char key = 0;
    Run([&] {
      StartLocalConsole();
      Door.LocalMode = false;
      OpenCallersLine(DriverKind::Internal, 19200);
      key = ConsoleReadKey();
    });
    return key;
  }

  // The same row on both screens.
  void ExpectRow(int row, const std::string& text) {
    EXPECT_EQ(host.ScreenRowTrimmed(row), text) << "local row " << row;
    EXPECT_EQ(caller.Row(row), text) << "caller's row " << row;
  }
  void ExpectAttr(int column, int row, uint8_t attr) {
    EXPECT_EQ(host.AttrAt(column, row), attr) << "local " << column << "," << row;
    EXPECT_EQ(caller.Cell(column, row).Attr(), attr) << "caller's " << column << "," << row;
  }

  CallerTerminal caller;
};

TEST_F(ChatTest, OpensTheAreaAndColoursEachTypist) {
  host.TypeKeys("s");
  host.PauseIdles(5);
  host.TypeKeys("t");
  caller.TypeWhenShown(kPrompt + "s", "C");
  caller.TypeWhenShown(kPrompt + "sCt", "D");
  Chat();
  EXPECT_TRUE(host.Stalled);
  ExpectRow(19, kHeader);
  ExpectAttr(1, 19, kHeaderAttr);
  ExpectAttr(80, 19, kHeaderAttr);  // the bar runs to the end of the row
  ExpectRow(20, kPrompt + "sCtD");
  ExpectAttr(1, 20, 0x07);
  ExpectAttr(2, 20, kSysopAttr);
  ExpectAttr(3, 20, kCallerAttr);
  ExpectAttr(4, 20, kSysopAttr);
  ExpectAttr(5, 20, kCallerAttr);
}

// A caller's NUL is no key, but the wait it came in counts as the caller's: the sysop's key
// that ends that wait is shown in the caller's colour.
TEST_F(ChatTest, AfterACallersNulTheSysopsKeyTakesTheCallersColour) {
  caller.TypeWhenShown(kPrompt, std::string(1, '\0'));
  host.PauseIdles(5);
  host.TypeKeys("s");
  host.PauseIdles(5);
  host.TypeKeys("t");
  Chat();
  ExpectRow(20, kPrompt + "st");
  ExpectAttr(2, 20, kCallerAttr);
  ExpectAttr(3, 20, kSysopAttr);  // the next wait starts afresh
}

TEST_F(ChatTest, ESCFromEitherSideIsEchoedAndEndsTheChat) {
  for (const bool from_caller : {false, true}) {
    SCOPED_TRACE(from_caller ? "caller" : "sysop");
    StartRun();
    host.PressFunctionKey(2);
    caller.ForgetReceived();
    if (from_caller) {
      caller.TypeWhenShown(kPrompt, "a" + ESC);
    } else {
      host.TypeKeys("a" + ESC);
    }
    EXPECT_EQ(Chat(), 3);
    EXPECT_FALSE(host.Stalled);
    EXPECT_NE(caller.Received().find("a" + ESC), std::string::npos);
    for (int row = 19; row <= 24; ++row) ExpectRow(row, "");
    EXPECT_EQ(Door.CurrentForeground, 7);
    EXPECT_EQ(Door.CurrentBackground, 0);
  }
}

// A character typed beyond column 75 wraps the line: the word being typed moves whole to the
// next line, as it stands after its backspaces; a line without a space just breaks.
TEST_F(ChatTest, ALineWrapsAfterColumn75) {
  struct Case {
    const char* what;
    std::string keys;
    std::string line, next;
  };
  const Case cases[] = {
      {"no space", std::string(80, 'x'), kPrompt + std::string(74, 'x'), std::string(6, 'x')},
      {"a word", std::string(70, 'a') + " bcdefgh", kPrompt + std::string(70, 'a'), "bcdefgh"},
      {"a word with a letter taken back", std::string(68, 'a') + " bX\bcdefgh",
       kPrompt + std::string(68, 'a'), "bcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    host.PressFunctionKey(2);
    host.TypeKeys(c.keys);
    Chat();
    ExpectRow(20, c.line);
    ExpectRow(21, c.next);
  }
}

TEST_F(ChatTest, CarriageReturnOnRow24TurnsBackToRow19) {
  host.TypeKeys("a\rb\rc\rd\re\rf");
  Chat();
  ExpectRow(19, kPrompt + "f");
  ExpectRow(20, "");
  ExpectRow(21, "");
  ExpectRow(22, kPrompt + "c");
  ExpectRow(23, kPrompt + "d");
  ExpectRow(24, kPrompt + "e");

  // Coming down again, row 22 clears the rest of the area ahead of it.
  StartRun();
  host.PressFunctionKey(2);
  host.TypeKeys("a\rb\rc\rd\re\rf\rg\rh\ri");
  Chat();
  ExpectRow(19, kPrompt + "f");
  ExpectRow(20, kPrompt + "g");
  ExpectRow(21, kPrompt + "h");
  ExpectRow(22, kPrompt + "i");
  ExpectRow(23, "");
  ExpectRow(24, "");
}

TEST_F(ChatTest, WrappingOnRow24AlsoTurnsBack) {
  host.TypeKeys("\r\r\r\r" + std::string(76, 'z'));
  Chat();
  ExpectRow(24, kPrompt + std::string(74, 'z'));
  ExpectRow(19, kPrompt + "zz");
}

TEST_F(ChatTest, BackspaceErasesEvenAtTheStartOfALine) {
  host.TypeKeys("ab\b\b\bc");
  Chat();
  ExpectRow(20, "c");  // the third backspace took the prompt
}

// What a caller sends is echoed as characters: the sysop's screen changes only in its
// cells, whatever the bytes would mean to a terminal. (ESC itself ends the chat.)
TEST_F(ChatTest, ACallersControlBytesOnlyFillCells) {
  caller.TypeWhenShown(kPrompt,
                       "\x9b"
                       "2J\x0c\x9d"
                       "0;x\x07q");
  Chat();
  EXPECT_TRUE(host.Stalled);
  EXPECT_EQ(host.ScreenRowTrimmed(19), kHeader);
  EXPECT_EQ(host.ScreenRowTrimmed(20), kPrompt +
                                           "\x9b"
                                           "2J\x0c\x9d"
                                           "0;xq");
  EXPECT_EQ(host.Beeps, 1);
}

}  // namespace
}  // namespace vek
