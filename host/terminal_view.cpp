#include "host/terminal_view.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <utility>

#define NCURSES_NOMACROS
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "host/cp437.h"
#include "host/key_decoder.h"
#include "host/signals.h"

namespace vek {
namespace {

constexpr int kMaxKeysPerRead = 4096;

// The PC's colour numbers (blue 1, green 2, cyan 3, red 4, ...) in curses' order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a terminal that cannot show a glyph gets in its place.
wchar_t AsciiLookalike(char32_t glyph) {
  if (glyph < 0x7F) return static_cast<wchar_t>(glyph);
  if (glyph == 0x00A0) return L' ';
  if (glyph == 0x2500 || glyph == 0x2550) return L'-';
  if (glyph == 0x2502 || glyph == 0x2551) return L'|';
  if (glyph >= 0x2500 && glyph <= 0x257F) return L'+';
  if (glyph >= 0x2580 && glyph <= 0x25A0) return L'#';
  return L'?';
}

void AppendCapability(const char* name, std::string& sequence) {
  const char* value = tigetstr(name);
  if (value != nullptr && value != reinterpret_cast<const char*>(-1)) sequence += value;
}

}  // namespace

TerminalView::~TerminalView() {
  EndCurses();
}

bool TerminalView::Start() {
  if (screen_ != nullptr) return true;
  // Only the character type: the sysop's locale must not change how the door formats
  // numbers or dates.
  std::setlocale(LC_CTYPE, "");

  struct termios shell_mode {};
  const bool have_mode = tcgetattr(STDOUT_FILENO, &shell_mode) == 0;
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) return false;
  set_term(screen_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors() && start_color() == OK) colors_ = COLORS;

  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    const auto wide = static_cast<wchar_t>(glyph);
    glyphs_[byte] = wcwidth(wide) == 1 ? wide : AsciiLookalike(glyph);
  }
  redraw_all_ = true;
  cursor_visibility_ = -1;

  if (have_mode) {
    std::string reset;
    AppendCapability("sgr0", reset);
    AppendCapability("cnorm", reset);
    AppendCapability("rmkx", reset);
    AppendCapability("rmcup", reset);
    SetTerminalRestore(STDOUT_FILENO, shell_mode, reset);
  }
  return true;
}

void TerminalView::EndCurses() {
  if (screen_ == nullptr) return;
  ClearTerminalRestore();
  set_term(screen_);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

void TerminalView::Stop(const VideoMemory& video) {
  if (screen_ == nullptr) return;
  EndCurses();
  const std::string text = ScreenText(video);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalView::Beep() {
  if (screen_ != nullptr) beep();
}

short TerminalView::PairFor(int foreground, int background) {
  // Pair 0 is grey on black already; the others are made as the screen first uses them.
  if (foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
  short& pair = pairs_[foreground][background];
  if (pair == 0 && next_pair_ < COLOR_PAIRS &&
      init_pair(static_cast<short>(next_pair_), static_cast<short>(foreground),
                static_cast<short>(background)) == OK) {
    pair = static_cast<short>(next_pair_++);
  }
  return pair;
}

void TerminalView::DrawCell(int row, int column, VideoCell cell) {
  const int foreground = cell.Attr & 0x0F;
  const int background = (cell.Attr >> 4) & 0x07;
  attr_t attributes = (cell.Attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colors_ >= 8) {
    int curses_foreground = kPcToCurses[foreground & 7];
    if ((foreground & 8) != 0) {
      if (colors_ >= 16) {
        curses_foreground += 8;
      } else {
        attributes |= A_BOLD;
      }
    }
    pair = PairFor(curses_foreground, kPcToCurses[background]);
  } else {
    // A terminal without colours: bright is bold, a coloured background is reverse video.
    if ((foreground & 8) != 0) attributes |= A_BOLD;
    if (background != 0) attributes |= A_REVERSE;
  }
  const wchar_t text[2] = {glyphs_[cell.Char], L'\0'};
  cchar_t styled;
  setcchar(&styled, text, attributes, pair, nullptr);
  // The bottom-right cell reports an error for the scroll it cannot do; it is drawn anyway.
  mvwadd_wch(stdscr, row, column, &styled);
}

void TerminalView::DrawNotice(int lines, int columns) {
  char notice[96];
  std::snprintf(notice, sizeof notice, "Terminal %dx%d is smaller than the door's %dx%d screen",
                columns, lines, VideoMemory::kColumns, VideoMemory::kRows);
  wattrset(stdscr, A_REVERSE);
  wmove(stdscr, lines - 1, 0);
  waddnstr(stdscr, notice, columns);
  wclrtoeol(stdscr);
  wattrset(stdscr, A_NORMAL);
}

void TerminalView::SetNote(std::string note) {
  note_ = std::move(note);
  redraw_all_ = true;
}

void TerminalView::DrawNote(int lines, int columns) {
  if (note_.empty() || lines <= VideoMemory::kRows) return;
  wattrset(stdscr, A_REVERSE);
  wmove(stdscr, VideoMemory::kRows, 0);
  waddnstr(stdscr, note_.c_str(), columns);
  wattrset(stdscr, A_NORMAL);
  wclrtoeol(stdscr);
}

void TerminalView::PlaceCursor(const VideoMemory& video, int shown_rows, int shown_columns) {
  const bool visible =
      !video.CursorHidden() && video.CursorRow < shown_rows && video.CursorColumn < shown_columns;
  if (visible) wmove(stdscr, video.CursorRow, video.CursorColumn);
  const int visibility = visible ? 1 : 0;
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
  leaveok(stdscr, visible ? FALSE : TRUE);
}

bool TerminalView::Unchanged(const VideoMemory& video) const {
  return !redraw_all_ && video.CursorRow == drawn_cursor_row_ &&
         video.CursorColumn == drawn_cursor_column_ &&
         video.CursorHidden() == drawn_cursor_hidden_ &&
         std::equal(&video.Cells[0][0], &video.Cells[0][0] + kCells, &drawn_[0][0]);
}

void TerminalView::Refresh(const VideoMemory& video) {
  if (screen_ == nullptr || Unchanged(video)) return;
  set_term(screen_);
  const int lines = getmaxy(stdscr);
  const int columns = getmaxx(stdscr);
  if (lines <= 0 || columns <= 0) return;
  // A small terminal shows the top-left part and, on its last row, why not all of it.
  const bool small = lines < VideoMemory::kRows || columns < VideoMemory::kColumns;
  const int shown_rows = std::min(VideoMemory::kRows, small ? lines - 1 : lines);
  const int shown_columns = std::min(VideoMemory::kColumns, columns);

  if (redraw_all_) werase(stdscr);
  for (int row = 0; row < shown_rows; ++row) {
    for (int column = 0; column < shown_columns; ++column) {
      const VideoCell cell = video.Cells[row][column];
      if (redraw_all_ || !(cell == drawn_[row][column])) DrawCell(row, column, cell);
    }
  }
  if (redraw_all_ && small) DrawNotice(lines, columns);
  if (redraw_all_) DrawNote(lines, columns);
  PlaceCursor(video, shown_rows, shown_columns);
  wnoutrefresh(stdscr);
  doupdate();

  std::copy(&video.Cells[0][0], &video.Cells[0][0] + kCells, &drawn_[0][0]);
  drawn_cursor_row_ = video.CursorRow;
  drawn_cursor_column_ = video.CursorColumn;
  drawn_cursor_hidden_ = video.CursorHidden();
  redraw_all_ = false;
}

std::vector<uint16_t> TerminalView::ReadKeys() {
  std::vector<uint16_t> keys;
  if (screen_ == nullptr) return keys;
  set_term(screen_);
  KeyStream stream;
  wint_t value = 0;
  for (int n = 0; n < kMaxKeysPerRead; ++n) {
    const int kind = wget_wch(stdscr, &value);
    if (kind == ERR) break;
    const bool is_key_code = kind == KEY_CODE_YES;
    if (is_key_code && value == static_cast<wint_t>(KEY_RESIZE)) {
      redraw_all_ = true;
      continue;
    }
    stream.Take(value, is_key_code, keys);
  }
  // A sequence is sent in one burst: what the terminal has not sent yet belongs to no key.
  stream.Flush(keys);
  return keys;
}

std::string ScreenRowText(const VideoMemory& video, int row) {
  const auto& cells = video.Cells[row];
  int end = VideoMemory::kColumns;
  while (end > 0 && Cp437ToUnicode(cells[end - 1].Char) == U' ') --end;
  std::string text;
  for (int column = 0; column < end; ++column) AppendCp437AsUtf8(cells[column].Char, text);
  return text;
}

std::string ScreenText(const VideoMemory& video) {
  std::string text;
  size_t kept = 0;  // the length up to the last row with something on it
  for (int row = 0; row < VideoMemory::kRows; ++row) {
    const std::string line = ScreenRowText(video, row);
    text += line;
    text += '\n';
    if (!line.empty()) kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace vek
