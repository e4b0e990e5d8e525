// What a caller's 80-column ANSI terminal shows of the advertisement files: the stored
// CP437 bytes, colour sequences and all, drawn by a real terminal model (libvterm) and read
// back row by row as glyphs in the PC's colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vek {

struct ScreenCell {
  char32_t Glyph = U' ';
  uint8_t Foreground = 7;  // 0..15
  uint8_t Background = 0;  // 0..7
  bool Blink = false;
  bool operator==(const ScreenCell&) const = default;
};

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
using ScreenRow = std::array<ScreenCell, kScreenColumns>;

class CallerScreen {
 public:
  CallerScreen();
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // Draws one part of a file on a clear screen in white on black, as the door shows the last
  // advertisement, and gives the rows it filled, top to bottom; rows that scroll off the top
  // are kept. Nothing after an end-of-file mark is shown, as the door's display stops there.
  // Replaces what rows held.
  void Draw(std::string_view stored, std::vector<ScreenRow>& rows);

 private:
  friend struct CallerScreenEvents;
  void TakeRow(const void* cells, int columns);  // a VTermScreenCell per column
  void TakeShownRows();

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::vector<ScreenRow>* rows_ = nullptr;
  std::string kept_;         // the part without the sequences the emulator cannot take
  std::string input_;        // and as UTF-8 for the emulator
  bool needs_reset_ = true;  // what the last part set may still be in force
  // Of each row still on the screen, the columns the part wrote into: the rest is blank.
  std::array<int, kScreenRows> written_columns_{};
};

}  // namespace vek
