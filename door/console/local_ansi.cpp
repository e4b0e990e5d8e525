#include "door/console/local_ansi.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/short_string.h"

namespace vek {
namespace {

constexpr char kEscape = 27;
// Characters that end a sequence. 0Eh ends ANSI music (ESC [ M ... 0Eh), which is not played
// here: such a sequence is shown as text.
constexpr std::string_view kFinals = "ABCDHJKfkmsu\x0E";

// The PC colours of the ANSI colours black, red, green, brown, blue, magenta, cyan, grey.
constexpr std::array<uint8_t, 8> kNormalColors = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<uint8_t, 8> kBrightColors = {8, 12, 10, 14, 9, 13, 11, 15};
constexpr uint8_t kBlinkAttribute = 128;  // TextColor's blink bit

// The local screen has 25 rows and 80 columns; a move that would leave them does nothing.
constexpr int kLastRow = 25;
constexpr int kLastColumn = 80;

// A window narrower than a tab stop never reaches one: enough spaces for the widest window
// plus one stop, and no more.
constexpr int kMostTabSpaces = kLastColumn + 8;

struct LocalAnsiState {
  bool InSequence = false;
  bool JustEscaped = false;  // the last character was the ESC itself
  String255 Sequence;        // what followed the ESC, "[" first; excess characters are lost
  bool Bold = false;
  bool Blink = false;
  uint8_t LastForeground = 0;  // ANSI colour index of the last 30..37
  uint8_t SavedColumn = 0;
  uint8_t SavedRow = 0;
};

PerRun<LocalAnsiState> local_ansi;
LocalAnsiState& Ansi = *local_ansi;

// What one "m" or "J" list did; the colour fix-ups after the list depend on it.
struct ParameterFlags {
  bool ResetSeen = false;
  bool AnyParameter = false;
  bool ForegroundSet = false;
  bool BackgroundSet = false;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Positions are 1-based as in the sequence's own notation ("[" at 1); past the end gives 0.
char SequenceAt(std::string_view sequence, size_t position) {
  return position >= 1 && position <= sequence.size() ? sequence[position - 1] : '\0';
}

// One or two digits starting at position (a digit); position is left on the last one read.
uint8_t ReadNumber(std::string_view sequence, size_t& position) {
  auto value = static_cast<uint8_t>(SequenceAt(sequence, position) - '0');
  if (IsDigit(SequenceAt(sequence, position + 1))) {
    ++position;
    value = static_cast<uint8_t>(value * 10 + (SequenceAt(sequence, position) - '0'));
  }
  return value;
}

// A count or coordinate that does not start with a digit is 1.
uint8_t ReadCount(std::string_view sequence, size_t position) {
  if (!IsDigit(SequenceAt(sequence, position))) return 1;
  return ReadNumber(sequence, position);
}

uint8_t BrightOfLast() {
  return kBrightColors[Ansi.LastForeground];
}

void MoveCursor(std::string_view sequence, char final_char) {
  const int count = ReadCount(sequence, 2);
  const int column = WhereX();
  const int row = WhereY();
  int to_column = column;
  int to_row = row;
  switch (final_char) {
    case 'A':
      to_row = row - count;
      break;
    case 'B':
      to_row = row + count;
      break;
    case 'C':
      to_column = column + count;
      break;
    default:  // 'D'
      to_column = column - count;
      break;
  }
  if (to_row < 1 || to_row > kLastRow || to_column < 1 || to_column > kLastColumn) return;
  GotoXY(static_cast<uint8_t>(to_column), static_cast<uint8_t>(to_row));
}

void PlaceCursor(std::string_view sequence) {
  size_t position = 2;
  uint8_t row = 1;
  size_t column_position = 3;
  if (IsDigit(SequenceAt(sequence, position))) {
    row = ReadNumber(sequence, position);
    column_position = position + 2;  // past the separator after the row
  }
  uint8_t column = 1;
  if (column_position < sequence.size() && IsDigit(SequenceAt(sequence, column_position)))
    column = ReadNumber(sequence, column_position);
  GotoXY(column, row);
}

void ApplyParameter(uint8_t parameter, ParameterFlags& flags) {
  if (parameter >= 30 && parameter <= 37) {
    Ansi.LastForeground = static_cast<uint8_t>(parameter - 30);
    uint8_t color = (Ansi.Bold ? kBrightColors : kNormalColors)[Ansi.LastForeground];
    if (Ansi.Blink) color = static_cast<uint8_t>(color + kBlinkAttribute);
    TextColor(color);
    flags.ForegroundSet = flags.AnyParameter = true;
    return;
  }
  if (parameter >= 40 && parameter <= 47) {
    TextBackground(kNormalColors[parameter - 40]);
    flags.BackgroundSet = flags.AnyParameter = true;
    return;
  }
  switch (parameter) {
    case 0:
      Ansi.Bold = Ansi.Blink = false;
      flags.ResetSeen = flags.AnyParameter = true;
      break;
    case 1:
      Ansi.Bold = true;
      break;
    case 2:
      ClrScr();
      flags.AnyParameter = true;
      break;
    case 5:
      Ansi.Blink = true;
      flags.AnyParameter = true;
      break;
    default:
      break;
  }
}

// After a reset the colour the list leaves depends on what else the list set; a list that
// set nothing, or only bold, shows the bright form of the last foreground.
void FinishParameters(const ParameterFlags& flags) {
  if (flags.ResetSeen) {
    if (!flags.ForegroundSet && !flags.BackgroundSet) {
      TextColor(7);
      TextBackground(0);
      Ansi.LastForeground = 7;
    }
    if (flags.BackgroundSet && !flags.ForegroundSet) {
      TextColor(7);
      Ansi.LastForeground = 7;
    }
    if (!flags.ForegroundSet) {
      const uint8_t normal = kNormalColors[Ansi.LastForeground];
      if (Ansi.Bold) TextColor(BrightOfLast());
      if (Ansi.Blink) TextColor(static_cast<uint8_t>(normal + kBlinkAttribute));
      if (Ansi.Blink && Ansi.Bold)
        TextColor(static_cast<uint8_t>(BrightOfLast() + kBlinkAttribute));
    }
    if (flags.ForegroundSet && !flags.BackgroundSet) TextBackground(0);
  }
  if (!flags.AnyParameter) TextColor(BrightOfLast());
  if (Ansi.Bold && !flags.ForegroundSet) TextColor(BrightOfLast());
}

void ApplyParameterList(std::string_view sequence) {
  ParameterFlags flags;
  for (size_t position = 2; position < sequence.size(); ++position) {
    if (IsDigit(SequenceAt(sequence, position)))
      ApplyParameter(ReadNumber(sequence, position), flags);
  }
  FinishParameters(flags);
}

// The last character of the sequence names the command; for a sequence cut at the buffer's
// end that is its last kept character.
void ExecuteSequence() {
  const std::string_view sequence = Ansi.Sequence;
  if (sequence.empty()) return;
  switch (const char final_char = sequence.back()) {
    case 'K':
    case 'k':
      ClrEol();
      break;
    case 's':
      Ansi.SavedColumn = WhereX();
      Ansi.SavedRow = WhereY();
      break;
    case 'u':
      GotoXY(Ansi.SavedColumn, Ansi.SavedRow);
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      MoveCursor(sequence, final_char);
      break;
    case 'H':
    case 'f':
      PlaceCursor(sequence);
      break;
    case 'm':
    case 'J':
      ApplyParameterList(sequence);
      break;
    default:
      CrtWriteLine(sequence);
      break;
  }
}

void WriteTab() {
  int spaces = 0;
  do {
    CrtWriteChar(' ');
    ++spaces;
  } while (WhereX() % 8 != 0 && spaces < kMostTabSpaces);
}

}  // namespace

void LocalAnsiWrite(std::string_view text) {
  for (char c : text) LocalAnsiWriteChar(c);
}

void LocalAnsiWriteChar(char c) {
  if (c == '\f') {
    ClrScr();
    return;
  }
  if (c == '\t') {
    WriteTab();
    return;
  }
  if (c == kEscape) {
    // The buffer is kept: an ESC inside a sequence continues it.
    Ansi.InSequence = true;
    Ansi.JustEscaped = true;
    return;
  }
  if (!Ansi.InSequence) {
    CrtWriteChar(c);
    return;
  }
  if (Ansi.JustEscaped && c != '[') {
    // No sequence after all: the ESC shows as its glyph and the character after it is lost.
    Ansi.InSequence = false;
    Ansi.Bold = Ansi.Blink = false;
    Ansi.Sequence.clear();
    CrtWriteChar(kEscape);
    return;
  }
  Ansi.JustEscaped = false;
  Ansi.Sequence += c;
  if (c == '\r') {
    Ansi.InSequence = false;
    Ansi.Sequence.clear();
  } else if (kFinals.find(c) != std::string_view::npos) {
    Ansi.InSequence = false;
    ExecuteSequence();
    Ansi.Sequence.clear();
  }
}

void LocalAnsiReset() {
  Ansi.InSequence = false;
  Ansi.Bold = false;
  Ansi.Blink = false;
  Ansi.Sequence.clear();
}

}  // namespace vek
