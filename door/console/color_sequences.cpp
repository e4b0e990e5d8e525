#include "door/console/color_sequences.h"

#include <string_view>

namespace vek {
namespace {

constexpr uint8_t kForegroundCodes[8] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr uint8_t kBackgroundCodes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr std::string_view kDefaultColors = "\x1b[0m";  // light grey on black

struct Prefix {
  std::string_view Text;
  bool Resets;  // the prefix switches every attribute off, the background included
};

// By the class of the new colour (row) and of the one before it (column): normal, bright,
// blink, bright blink.
constexpr Prefix kPrefixes[4][4] = {
    {{"", false}, {"0;", true}, {"0;", true}, {"0;", true}},
    {{"1;", false}, {"", false}, {"0;1;", true}, {"0;1;", true}},
    {{"5;", false}, {"0;5;", true}, {"", false}, {"0;5;", true}},
    {{"1;5;", false}, {"5;", false}, {"1;", false}, {"", false}},
};

int ColorClass(uint8_t color) {
  return (color >> 3) & 3;
}

Prefix PrefixFor(uint8_t color, uint8_t before) {
  return kPrefixes[ColorClass(color)][ColorClass(before)];
}

std::string Sequence(std::string_view prefix, uint8_t foreground, int background_code) {
  std::string sequence = "\x1b[";
  sequence.append(prefix);
  sequence.append(std::to_string(kForegroundCodes[foreground & 7]));
  if (background_code != 0) {
    sequence.push_back(';');
    sequence.append(std::to_string(background_code));
  }
  sequence.push_back('m');
  return sequence;
}

}  // namespace

std::string ForegroundSequence(uint8_t color, uint8_t current_foreground,
                               uint8_t current_background) {
  if (color == 7 && current_background == 0) return std::string(kDefaultColors);
  const Prefix prefix = PrefixFor(color, current_foreground);
  // A reset has cleared the background, so it is sent again.
  const bool resend = prefix.Resets && current_background != 0;
  return Sequence(prefix.Text, color, resend ? kBackgroundCodes[current_background & 7] : 0);
}

std::string BackgroundSequence(uint8_t background, uint8_t current_foreground) {
  if (current_foreground == 7 && background == 0) return std::string(kDefaultColors);
  std::string sequence = "\x1b[";
  sequence.append(std::to_string(kBackgroundCodes[background & 7]));
  sequence.push_back('m');
  return sequence;
}

std::string ColorSequence(uint8_t foreground, uint8_t background, uint8_t current_foreground) {
  if (foreground == 7 && background == 0) return std::string(kDefaultColors);
  const Prefix prefix = PrefixFor(foreground, current_foreground);
  const bool background_cleared = prefix.Resets && background == 0;
  return Sequence(prefix.Text, foreground,
                  background_cleared ? 0 : kBackgroundCodes[background & 7]);
}

}  // namespace vek
