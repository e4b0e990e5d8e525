#include "common/color_codes.h"

namespace vek {

const std::array<ColorCode, 15> ColorCodes = {{
    {'1', 1, "\x1b[0;34m"},
    {'2', 2, "\x1b[0;32m"},
    {'3', 3, "\x1b[0;36m"},
    {'4', 4, "\x1b[0;31m"},
    {'5', 5, "\x1b[0;35m"},
    {'6', 6, "\x1b[0;33m"},
    {'7', 7, "\x1b[0;37m"},
    {'8', 8, "\x1b[1;30m"},
    {'9', 9, "\x1b[1;34m"},
    {'0', 10, "\x1b[1;32m"},
    {'!', 11, "\x1b[1;36m"},
    {'@', 12, "\x1b[1;31m"},
    {'#', 13, "\x1b[1;35m"},
    {'$', 14, "\x1b[1;33m"},
    {'%', 15, "\x1b[1;37m"},
}};

const ColorCode* FindColorCode(char code) {
  for (const ColorCode& entry : ColorCodes)
    if (entry.Code == code) return &entry;
  return nullptr;
}

}  // namespace vek
