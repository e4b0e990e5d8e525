// Bytes a test case holds, written for a reader: quoted, with control and non-ASCII bytes as
// C escapes, a run of eight or more of one byte as {N x 'c'}. Always one line: ctest learns
// the tests from a listing that gives each test and its printed parameter on a line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vek {

inline std::string ReadableByte(unsigned char c) {
  switch (c) {
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", c);
  return escape;
}

inline std::string ReadableText(std::string_view text) {
  constexpr size_t kCountedRun = 8;
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    size_t run = 1;
    while (i + run < text.size() && text[i + run] == text[i]) ++run;
    const std::string byte = ReadableByte(static_cast<unsigned char>(text[i]));
    if (run >= kCountedRun) {
      out += "{" + std::to_string(run) + " x '" + byte + "'}";
      i += run;
    } else {
      out += byte;
      ++i;
    }
  }
  return out + "\"";
}

}  // namespace vek
