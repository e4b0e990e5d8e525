// Number, name and case rules the drop-file readers share; the node configuration reads its
// numbers by the same rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

// Leading blanks, then in full an optional sign and decimal digits or "$" and hexadecimal
// digits, within a signed 32-bit number. Anything else gives 0: a bad number is never an
// error. A caller keeps as many low-order bits as its field has.
int32_t TextToNumber(std::string_view text);

// Decimal digits, no padding.
std::string NumberToText(uint16_t number);

// The letters a to z in upper case; every other byte unchanged.
std::string UpperCaseText(std::string_view text);

struct FullName {
  std::string First;
  std::string Last;
};

// Everything before the first blank is the first name; every character after it that is not
// a blank goes to the last name, so "MARY ANN LEE" gives "MARY" and "ANNLEE".
FullName SplitFullName(std::string_view text);

}  // namespace vek
