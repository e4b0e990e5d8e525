#include "door/console/chat.h"

#include <string_view>

#include "door/base/door_context.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "runtime/crt.h"
#include "runtime/short_string.h"

namespace vek {
namespace {

constexpr uint8_t kTopRow = 19;
constexpr uint8_t kFirstTextRow = 20;
constexpr uint8_t kTurnRow = 22;  // from here the rest of the area is cleared ahead
constexpr uint8_t kBottomRow = 24;
constexpr uint8_t kWrapColumn = 75;  // a character typed beyond it wraps the line

constexpr uint8_t kBlack = 0;
constexpr uint8_t kBrown = 6;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kLightCyan = 11;  // the sysop's typing
constexpr uint8_t kYellow = 14;     // the caller's typing

constexpr char kBackspace = 8;
constexpr char kCarriageReturn = 13;
constexpr char kEscape = 27;
constexpr std::string_view kHeader = " The SYSOP wants to chat with you.       [ESC] to exit.";
constexpr std::string_view kPrompt = "\xAF";  // »
constexpr std::string_view kRubOut = "\b \b";

struct ChatState {
  bool LastTypistRemote = false;
  uint8_t WordStartColumn = 0;  // just after the last space on the line; 0 when none
  String255 Word;               // typed since the last space or line end
};

void StartLine(ChatState& chat) {
  chat.WordStartColumn = 0;
  chat.Word.clear();
}

void CarriageReturn(ChatState& chat) {
  if (WhereY() > kBottomRow - 1) {
    ChatNextLine(false);
  } else {
    ConsoleWrite("\n");
    if (WhereY() == kTurnRow) ChatNextLine(false);
    ConsoleWrite(kPrompt);
  }
  StartLine(chat);
}

// The word being typed moves whole to the next line; a line without a space just breaks.
void WrapLine(const ChatState& chat) {
  if (chat.WordStartColumn == 0) {
    ChatNextLine(true);
    return;
  }
  for (int column = WhereX(); column > chat.WordStartColumn; --column) ConsoleWrite(kRubOut);
  ChatNextLine(true);
  ConsoleWrite(chat.Word);
}

void TakeKey(ChatState& chat, char key) {
  if (Input.LastKeyRemote != chat.LastTypistRemote) {
    ConsoleSetForeground(Input.LastKeyRemote ? kYellow : kLightCyan);
    chat.LastTypistRemote = Input.LastKeyRemote;
  }
  ConsoleWrite(std::string_view(&key, 1));
  switch (key) {
    case kBackspace:
      ConsoleWrite(" \b");
      if (!chat.Word.empty()) chat.Word.pop_back();
      break;
    case kCarriageReturn:
      CarriageReturn(chat);
      break;
    case ' ':
      chat.WordStartColumn = WhereX();
      chat.Word.clear();
      break;
    default:
      chat.Word += key;
      break;
  }
  if (WhereX() > kWrapColumn) WrapLine(chat);
}

}  // namespace

void ChatClearRows(uint8_t column, uint8_t first_row, uint8_t last_row) {
  for (uint8_t row = first_row; row <= last_row; ++row) {
    ConsoleGotoXY(column, row);
    ConsoleClearToEol();
  }
}

void ChatNextLine(bool wrapping) {
  if (WhereY() == kBottomRow) {
    ChatClearRows(1, kTopRow, kTopRow + 2);
    ConsoleGotoXY(1, kTopRow);
    ConsoleWrite(kPrompt);
  } else if (wrapping) {
    ConsoleWriteLine();
  }
  if (WhereY() == kTurnRow) {
    ChatClearRows(1, kTurnRow, kBottomRow);
    ConsoleGotoXY(1, kTurnRow);
  }
}

void SysopChat() {
  ConsoleGotoXY(1, kTopRow);
  ConsoleSetColor(kBlack, kBrown);
  ConsoleWrite(kHeader);
  ConsoleClearToEol();
  ConsoleSetColor(kLightGrey, kBlack);
  ChatClearRows(1, kFirstTextRow, kBottomRow);
  ConsoleGotoXY(1, kFirstTextRow);
  ConsoleWrite(kPrompt);
  ConsoleSetForeground(kLightCyan);

  ChatState chat;
  for (char key = 0; key != kEscape;) {
    key = ConsoleReadKey();
    TakeKey(chat, key);
  }
  ConsoleSetColor(kLightGrey, kBlack);
  ChatClearRows(1, kTopRow, kBottomRow);
}

}  // namespace vek
