// The sysop's view of the door's local screen: the 80 x 25 video memory mirrored onto the
// terminal with curses (CP437 glyphs as Unicode, the PC's 16 colours and blink), and the
// terminal's keys read back as BIOS key codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/video.h"

struct screen;  // curses' SCREEN

namespace vek {

class TerminalView {
 public:
  TerminalView() = default;
  ~TerminalView();
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  // Takes over stdin and stdout. False when curses cannot drive the terminal (an unknown
  // TERM, say): the view stays off.
  bool Start();
  bool Running() const { return screen_ != nullptr; }

  // Draws what changed since the last call; costs a comparison when nothing did.
  void Refresh(const VideoMemory& video);
  // Every key that has arrived, decoded; never waits.
  std::vector<uint16_t> ReadKeys();
  void Beep();
  // A line of the viewer's own, shown below the door's screen where the terminal has room.
  void SetNote(std::string note);
  // Leaves full-screen mode, once, and prints video as text so the last screen stays
  // readable in the terminal.
  void Stop(const VideoMemory& video);

 private:
  void EndCurses();
  void DrawCell(int row, int column, VideoCell cell);
  void DrawNotice(int lines, int columns);
  void DrawNote(int lines, int columns);
  void PlaceCursor(const VideoMemory& video, int shown_rows, int shown_columns);
  bool Unchanged(const VideoMemory& video) const;
  short PairFor(int foreground, int background);

  screen* screen_ = nullptr;
  bool redraw_all_ = true;
  std::string note_;
  static constexpr int kCells = VideoMemory::kRows * VideoMemory::kColumns;

  // What the terminal shows, to draw only what changed.
  VideoCell drawn_[VideoMemory::kRows][VideoMemory::kColumns] = {};
  int drawn_cursor_row_ = -1;
  int drawn_cursor_column_ = -1;
  bool drawn_cursor_hidden_ = false;
  int cursor_visibility_ = -1;  // as last given to curses; -1 not yet
  wchar_t glyphs_[256] = {};
  int colors_ = 0;
  short pairs_[16][8] = {};  // 0: not made yet
  int next_pair_ = 1;
};

// The screen as UTF-8 text: a line for each row, trailing blanks trimmed, trailing empty rows
// dropped.
std::string ScreenText(const VideoMemory& video);
// One row (0-based) so, without a line end.
std::string ScreenRowText(const VideoMemory& video, int row);

}  // namespace vek
