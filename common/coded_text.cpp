#include "common/coded_text.h"

#include "common/color_codes.h"
#include "runtime/text_file.h"

namespace vek {

void WriteCodedAnsiLine(TextFile& file, std::string_view text) {
  const std::string_view rest = WalkColorCodes(
      text, [&file](std::string_view piece) { file.Write(piece); },
      [&file](const ColorCode& code) { file.Write(code.AnsiSequence); });
  file.WriteLine(rest);
}

std::string StripCodes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kColorCodeMark) {
      ++i;  // the character after the mark goes with it, whatever it is
    } else {
      plain.push_back(text[i]);
    }
  }
  return plain;
}

namespace {

// The code whose sequence starts text, or nullptr. Every sequence is ESC "[" digit ";3" digit
// "m", so the bytes themselves pick it.
const ColorCode* SequenceAt(std::string_view text) {
  if (text.size() < 7 || text[1] != '[' || text[3] != ';' || text[4] != '3' || text[6] != 'm')
    return nullptr;
  for (const ColorCode& code : ColorCodes)
    if (code.AnsiSequence[2] == text[2] && code.AnsiSequence[5] == text[5]) return &code;
  return nullptr;
}

}  // namespace

bool CodedFromAnsi(std::string_view ansi, std::string& coded) {
  coded.clear();
  coded.reserve(ansi.size());
  bool mark_before = false;  // the last character taken is a grave accent of the text itself
  for (size_t i = 0; i < ansi.size();) {
    const size_t escape = ansi.find('\x1b', i);
    const size_t end = escape == std::string_view::npos ? ansi.size() : escape;
    for (size_t j = i; j < end; ++j) {
      if (mark_before && FindColorCode(ansi[j]) != nullptr) return false;
      mark_before = ansi[j] == kColorCodeMark;
    }
    coded.append(ansi.substr(i, end - i));
    if (end == ansi.size()) break;
    const ColorCode* code = SequenceAt(ansi.substr(end));
    if (code == nullptr) {
      coded.push_back(ansi[end]);
      mark_before = false;
      i = end + 1;
      continue;
    }
    coded.push_back(kColorCodeMark);
    coded.push_back(code->Code);
    mark_before = false;
    i = end + code->AnsiSequence.size();
  }
  return true;
}

}  // namespace vek
