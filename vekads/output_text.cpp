/*
 * Turns stored code page 437 bytes into UTF-8 for the terminal, JSON and TSV, turns typed UTF-8
 * back, and prints messages to standard error. The writers differ mainly in what they do with
 * control bytes: ShownOnTerminal draws them as glyphs, JsonString escapes them, and TsvField
 * escapes tab and line ends and leaves the rest to ShownOnTerminal.
 */
#include "vekads/output_text.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include "host/cp437.h"
#include "host/utf8_codec.h"

namespace vek {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string ShownOnTerminal(std::string_view cp437) {
  std::string shown;
  shown.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    // 0x7F is ASCII but a control byte, so it takes the glyph path too.
    if (byte >= 0x20 && byte < 0x7F) {
      shown.push_back(c);
    } else {
      AppendCp437AsUtf8(byte, shown);
    }
  }
  return shown;
}

std::string AsCallerSees(std::string_view cp437) {
  std::string shown;
  Cp437ToUtf8(Bytes(cp437), shown);
  return shown;
}

std::string JsonString(std::string_view cp437) {
  std::string json = "\"";
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else if (byte < 0x80) {
      json += c;
    } else {
      AppendCp437AsUtf8(byte, json);
    }
  }
  return json + "\"";
}

std::string TsvField(std::string_view cp437) {
  std::string field;
  for (const char c : cp437) {
    switch (c) {
      case '\t':
        field += "\\t";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\n':
        field += "\\n";
        break;
      // Doubled, so that a stored backslash followed by t stays distinct from an escaped tab.
      case '\\':
        field += "\\\\";
        break;
      default:
        field += ShownOnTerminal(std::string_view(&c, 1));
    }
  }
  return field;
}

std::string Cp437FromTerminal(std::string_view utf8) {
  std::string cp437;
  Utf8Decoder().Decode(Bytes(utf8), cp437);
  return cp437;
}

int SayError(std::string_view line) {
  // Output already buffered goes out first, so the two streams keep their order on a shared
  // terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "vekads: %.*s\n", static_cast<int>(line.size()), line.data());
  return 1;
}

void SayNote(std::string_view line) {
  std::fflush(stdout);
  std::fprintf(stderr, "vekads: %.*s\n", static_cast<int>(line.size()), line.data());
}

namespace {

// Letters of code page 437 beyond ASCII come in both cases only in some pairs; a sysop types
// a name's letters in ASCII.
char FoldedCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Tries each start whose folded first letter matches; only A to Z fold, other bytes must be equal.
bool ContainsAnyCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  const char first = FoldedCase(needle[0]);
  // The bound keeps text[i + j] inside the text: with 5 bytes and a needle of 3, i stops at 2.
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (FoldedCase(text[i]) != first) continue;
    size_t j = 1;
    while (j < needle.size() && FoldedCase(text[i + j]) == FoldedCase(needle[j])) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

}  // namespace vek
