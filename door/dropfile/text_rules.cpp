#include "door/dropfile/text_rules.h"

namespace vek {

std::string UpperCaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace vek
