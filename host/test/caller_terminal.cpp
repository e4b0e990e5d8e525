#include "host/test/caller_terminal.h"

#include <vterm.h>

#include <algorithm>

#include "host/cp437.h"
#include "host/vterm_cell.h"

namespace vek {
CallerTerminal::CallerTerminal() {
  vterm_ = vterm_new(kRows, kColumns);
  // The door's high bytes reach the emulator as their glyphs, never as C1 controls.
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.bell = OnBell;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

CallerTerminal::~CallerTerminal() {
  vterm_free(vterm_);
}

void CallerTerminal::OnOutput(const char* bytes, size_t length, void* user) {
  auto* self = static_cast<CallerTerminal*>(user);
  if (!self->answers_queries_ || !self->carrier_) return;
  self->typed_.insert(self->typed_.end(), bytes, bytes + length);
}

int CallerTerminal::OnBell(void* user) {
  ++static_cast<CallerTerminal*>(user)->bells_;
  return 1;
}

void CallerTerminal::Type(std::string_view bytes) {
  typed_.insert(typed_.end(), bytes.begin(), bytes.end());
}

void CallerTerminal::TypeWhenShown(std::string_view text, std::string_view bytes) {
  replies_.push_back(Reply{std::string(text), std::string(bytes), false});
}

void CallerTerminal::HangUpWhenShown(std::string_view text) {
  replies_.push_back(Reply{std::string(text), {}, true});
}

void CallerTerminal::HangUp() {
  carrier_ = false;
}

// A reply waits for what was typed before it, and is looked for only when the screen changed.
void CallerTerminal::CheckReplies() {
  while (typed_.empty() && !replies_.empty() && screen_changed_) {
    const Reply& next = replies_.front();
    if (!Shows(next.WhenShown)) {
      screen_changed_ = false;
      return;
    }
    if (next.HangsUp) HangUp();
    Type(next.Bytes);
    replies_.pop_front();
  }
}

size_t CallerTerminal::Receive(uint8_t* buffer, size_t capacity) {
  CheckReplies();
  const size_t count = std::min(capacity, typed_.size());
  std::copy_n(typed_.begin(), count, buffer);
  typed_.erase(typed_.begin(), typed_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

size_t CallerTerminal::Transmit(const uint8_t* data, size_t count) {
  if (takes_nothing_) return 0;
  // Nobody sees what is sent after the caller has gone.
  if (!carrier_) {
    sent_after_hang_up_ += count;
    return count;
  }
  received_.append(reinterpret_cast<const char*>(data), count);
  std::string input;
  input.reserve(count);
  // A BBS terminal (ANSI-BBS, as ANSI.SYS did) also homes the cursor when it clears the
  // screen; libvterm keeps the cursor where it was.
  constexpr std::string_view kClearScreen = "\x1b[2J";
  for (size_t i = 0; i < count; ++i) {
    if (data[i] < 0x80) {
      input.push_back(static_cast<char>(data[i]));
    } else {
      AppendCp437AsUtf8(data[i], input);
    }
    if (data[i] == static_cast<uint8_t>(kClearScreen[clear_matched_])) {
      if (++clear_matched_ == kClearScreen.size()) {
        input += "\x1b[H";
        clear_matched_ = 0;
      }
    } else {
      clear_matched_ = data[i] == 0x1b ? 1 : 0;
    }
  }
  vterm_input_write(vterm_, input.data(), input.size());
  screen_changed_ = true;
  return count;
}

bool CallerTerminal::Carrier() {
  CheckReplies();
  return carrier_;
}

void CallerTerminal::PurgeReceive() {
  ++receive_purges_;
  typed_.clear();
}

void CallerTerminal::SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity,
                             uint8_t stop_bits) {
  line_ = CallerLine{bits_per_second, data_bits, parity, stop_bits};
}

void CallerTerminal::SetModemControl(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
}

CallerCell CallerTerminal::Cell(int column, int row) const {
  CallerCell result;
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return result;
  VTermScreenCell cell{};
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell) == 0) return result;
  result.Glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  result.Char = UnicodeToCp437(result.Glyph).value_or('?');
  result.Bold = cell.attrs.bold != 0;
  result.Blink = cell.attrs.blink != 0;
  result.Reverse = cell.attrs.reverse != 0;
  const VtermPcColors colors = VtermCellColors(cell);
  result.Foreground = colors.Foreground;
  result.Background = colors.Background;
  return result;
}

std::string CallerTerminal::Row(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    text.push_back(static_cast<char>(Cell(column, row).Char));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string CallerTerminal::RowUtf8(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const char32_t c = Cell(column, row).Glyph;
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      text.push_back(static_cast<char>(0xC0 | c >> 6));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | c >> 12));
      text.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | c >> 18));
      text.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string CallerTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) text += Row(row) + "\n";
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

bool CallerTerminal::Shows(std::string_view text) const {
  return ScreenText().find(text) != std::string::npos;
}

int CallerTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int CallerTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

}  // namespace vek
