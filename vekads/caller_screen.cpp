#include "vekads/caller_screen.h"

#include <vterm.h>

#include <algorithm>
#include <span>

#include "host/utf8_codec.h"
#include "host/vterm_cell.h"

namespace vek {
namespace {

constexpr int kRows = kScreenRows;
constexpr char kEndOfFile = '\x1a';
// The door sets white on black before it shows the advertisement files.
constexpr std::string_view kDoorsColour = "\x1b[0;1;37m";
constexpr std::string_view kHome = "\x1b[H";

ScreenCell CellOf(const VTermScreenCell& cell) {
  const VtermPcColors colors = VtermCellColors(cell);
  ScreenCell shown;
  shown.Glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  shown.Foreground = colors.Foreground;
  shown.Background = colors.Background;
  shown.Blink = cell.attrs.blink != 0;
  // A blank shows its background alone.
  if (shown.Glyph == U' ') {
    shown.Foreground = ScreenCell{}.Foreground;
    shown.Blink = false;
  }
  return shown;
}

// Whether a text holds nothing but glyphs, line ends and colour changes, as every
// advertisement the door stores does: after it the screen needs no reset, which is most of
// the work of a short part.
bool OnlyTextAndColours(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 || byte == '\r' || byte == '\n') continue;
    if (byte != 0x1b || i + 1 >= text.size() || text[i + 1] != '[') return false;
    for (i += 2; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';'); ++i) {
    }
    if (i >= text.size() || text[i] != 'm') return false;
  }
  return true;
}

// Of the control sequences, those an ANSI-BBS terminal obeys (ANSI.SYS's: colours, cursor
// moves and positions, erasing, saving the cursor, modes) with at most 16 arguments; every
// other one, one left unfinished, and an escape that starts no sequence are kept from the
// emulator. libvterm 0.1.4 writes past its arguments when a sequence has more than 16 and
// never ends a repeat (REP) of no character; a caller's terminal showed neither.
constexpr size_t kMostArguments = 16;
constexpr std::string_view kBbsSequenceEnds = "mHfABCDJKsuhl";

void KeepBbsSequences(std::string_view text, std::string& kept) {
  kept.clear();
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\x1b') {
      kept += text[i++];
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] != '[') {
      ++i;
      continue;
    }
    size_t end = i + 2;
    size_t arguments = 1;
    for (; end < text.size() && text[end] >= 0x20 && text[end] <= 0x3f; ++end)
      if (text[end] == ';' || text[end] == ':') ++arguments;
    const bool finished = end < text.size() && text[end] >= 0x40 && text[end] <= 0x7e;
    if (finished && arguments <= kMostArguments &&
        kBbsSequenceEnds.find(text[end]) != std::string_view::npos)
      kept.append(text.substr(i, end + 1 - i));
    i = finished ? end + 1 : end;
  }
}

}  // namespace

struct CallerScreenEvents {
  static int OnDamage(VTermRect rect, void* user) {
    auto& written = static_cast<CallerScreen*>(user)->written_columns_;
    for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, kRows); ++row)
      written[row] = std::max(written[row], std::min(rect.end_col, kScreenColumns));
    return 1;
  }
  // A screen that scrolls moves its rows up; that changes no row that was shown.
  static int OnMoveRect(VTermRect, VTermRect, void*) { return 1; }
  static int OnPushLine(int, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<CallerScreen*>(user);
    auto& written = self->written_columns_;
    self->TakeRow(cells, written[0]);
    std::shift_left(written.begin(), written.end(), 1);
    written.back() = 0;
    return 1;
  }
};

CallerScreen::CallerScreen() {
  vterm_ = vterm_new(kRows, kScreenColumns);
  // The stored high bytes reach the emulator as their glyphs, never as C1 controls.
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.damage = CallerScreenEvents::OnDamage;
    c.moverect = CallerScreenEvents::OnMoveRect;
    c.sb_pushline = CallerScreenEvents::OnPushLine;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Each cell as it is written: a row's damage held back until the cursor left it would come
  // after the screen scrolled it up.
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_CELL);
}

CallerScreen::~CallerScreen() {
  vterm_free(vterm_);
}

void CallerScreen::TakeRow(const void* cells, int columns) {
  if (rows_ == nullptr) return;
  const auto* cell = static_cast<const VTermScreenCell*>(cells);
  ScreenRow& row = rows_->emplace_back();
  for (int column = 0; column < columns; ++column) row[column] = CellOf(cell[column]);
}

// The rows the part wrote into and the row the cursor stands in, unless it stands at the
// start of a new line; of each, the columns written (the rest is blank on black). A new line
// that scrolled the screen is blank though written: it holds nothing the part showed.
void CallerScreen::TakeShownRows() {
  vterm_screen_flush_damage(screen_);
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  int shown = cursor.row + (cursor.col > 0 ? 1 : 0);
  for (int row = 0; row < kRows; ++row)
    if (written_columns_[row] > 0) shown = std::max(shown, row + 1);
  const size_t first = rows_->size();
  for (int row = 0; row < shown; ++row) {
    ScreenRow& taken = rows_->emplace_back();
    for (int column = 0; column < written_columns_[row]; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      taken[column] = CellOf(cell);
    }
  }
  const auto blank = [](const ScreenCell& cell) {
    return cell.Glyph == U' ' && cell.Background == 0;
  };
  if (shown == cursor.row + 1 && cursor.col == 0 && rows_->size() > first &&
      std::ranges::all_of(rows_->back(), blank))
    rows_->pop_back();
}

void CallerScreen::Draw(std::string_view stored, std::vector<ScreenRow>& rows) {
  rows.clear();
  // Nothing a part sets (a colour, a scrolling region, a mode) reaches the next. After one of
  // text and colours alone, the cursor goes home and what it left on the screen stays unread:
  // only the columns this part writes are taken.
  rows_ = nullptr;
  if (needs_reset_) {
    vterm_screen_reset(screen_, 1);
  } else {
    vterm_input_write(vterm_, kHome.data(), kHome.size());
  }
  vterm_input_write(vterm_, kDoorsColour.data(), kDoorsColour.size());
  vterm_screen_flush_damage(screen_);
  rows_ = &rows;
  written_columns_.fill(0);
  stored = stored.substr(0, stored.find(kEndOfFile));
  KeepBbsSequences(stored, kept_);
  input_.clear();
  Cp437ToUtf8(std::span(reinterpret_cast<const uint8_t*>(kept_.data()), kept_.size()), input_);
  vterm_input_write(vterm_, input_.data(), input_.size());
  TakeShownRows();
  rows_ = nullptr;
  needs_reset_ = !OnlyTextAndColours(stored);
}

}  // namespace vek
