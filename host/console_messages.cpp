/*
 * Packs facts, screens, keys, exit codes and refusals into single messages whose first byte is the
 * kind, and reads all but refusals back. Facts travel as name=value lines, a screen as a block of
 * fixed size, and keys as byte pairs. A decoder tests the kind first, so a caller can offer one
 * message to several decoders in turn. Screens and keys are known by position alone, so an encoder
 * and its decoder must change together.
 */
#include "host/console_messages.h"

#include <algorithm>
#include <charconv>

namespace vek {
namespace {

// Cursor column and row, its two shape bytes and the video mode, then character and
// attribute of every cell, row by row.
constexpr size_t kScreenHeader = 5;
// The leading 1 is the kind byte. With 25 rows of 80 cells it comes to 1 + 5 + 4000 = 4006 bytes.
constexpr size_t kScreenSize = 1 + kScreenHeader + 2 * VideoMemory::kRows * VideoMemory::kColumns;

char Kind(ConsoleKind kind) {
  return static_cast<char>(kind);
}

// A value stays on its line.
void AddField(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += '=';
  // DecodeFacts splits at line feeds, so one inside a value would start a field of its own.
  for (const char c : value) out += c == '\n' ? ' ' : c;
  out += '\n';
}

// Text that does not start with a number gives 0, as from_chars then leaves value alone; "12x"
// gives 12.
int Number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string EncodeFacts(const ConsoleFacts& facts) {
  std::string out(1, Kind(ConsoleKind::Facts));
  AddField(out, "node", std::to_string(facts.Node));
  AddField(out, "caller", facts.Caller);
  AddField(out, "minutes", facts.Minutes);
  AddField(out, "bbs", facts.BbsType);
  AddField(out, "wire", facts.Wire);
  AddField(out, "pid", std::to_string(facts.Pid));
  AddField(out, "since", facts.Since);
  AddField(out, "steering", facts.Steering ? "yes" : "no");
  AddField(out, "holder", facts.Holder);
  return out;
}

bool DecodeFacts(std::string_view message, ConsoleFacts& facts) {
  if (KindOf(message) != ConsoleKind::Facts) return false;
  // Cleared first, so that a field the message lacks holds its default and not an earlier answer.
  facts = ConsoleFacts{};
  std::string_view rest = message.substr(1);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // Only the first equals sign splits, as a value may hold more: "wire=com1=X" is the name wire
    // with the value com1=X.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals);
    const std::string value(line.substr(equals + 1));
    // An unknown name matches none of these and is ignored; of a repeated name the last value
    // stays.
    if (name == "node") facts.Node = Number(value);
    if (name == "caller") facts.Caller = value;
    if (name == "minutes") facts.Minutes = value;
    if (name == "bbs") facts.BbsType = value;
    if (name == "wire") facts.Wire = value;
    if (name == "pid") facts.Pid = Number(value);
    if (name == "since") facts.Since = value;
    if (name == "steering") facts.Steering = value == "yes";
    if (name == "holder") facts.Holder = value;
  }
  return true;
}

std::string EncodeScreen(const VideoMemory& video) {
  std::string out;
  out.reserve(kScreenSize);
  out += Kind(ConsoleKind::Screen);
  out += static_cast<char>(video.CursorColumn);
  out += static_cast<char>(video.CursorRow);
  out += static_cast<char>(video.CursorStart);
  out += static_cast<char>(video.CursorEnd);
  out += static_cast<char>(video.Mode);
  for (const auto& row : video.Cells) {
    for (const VideoCell& cell : row) {
      out += static_cast<char>(cell.Char);
      out += static_cast<char>(cell.Attr);
    }
  }
  return out;
}

bool DecodeScreen(std::string_view message, VideoMemory& video) {
  // The exact size is what keeps each index below inside the message, and a failure here leaves
  // video as it was.
  if (KindOf(message) != ConsoleKind::Screen || message.size() != kScreenSize) return false;
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(message[at]); };
  // A cursor off the screen is shown nowhere rather than trusted.
  video.CursorColumn = std::min<uint8_t>(byte(1), VideoMemory::kColumns);
  // Rows count from 0, so kRows is the first value below the screen.
  video.CursorRow = std::min<uint8_t>(byte(2), VideoMemory::kRows);
  video.CursorStart = byte(3);
  video.CursorEnd = byte(4);
  video.Mode = byte(5);
  size_t at = 1 + kScreenHeader;
  for (auto& row : video.Cells) {
    for (VideoCell& cell : row) {
      cell.Char = byte(at++);
      cell.Attr = byte(at++);
    }
  }
  return true;
}

std::string EncodeKeys(const std::vector<uint16_t>& keys) {
  std::string out(1, Kind(ConsoleKind::Keys));
  for (const uint16_t key : keys) {
    // Key 0x1E61 goes out as 0x61, then 0x1E.
    out += static_cast<char>(key & 0xFF);
    out += static_cast<char>(key >> 8);
  }
  return out;
}

void DecodeKeys(std::string_view message, std::vector<uint16_t>& keys) {
  if (KindOf(message) != ConsoleKind::Keys) return;
  // Keys are added after those already in the vector. A message of 4 bytes holds one key: at 3
  // there is no second byte left. The casts to uint8_t keep a byte of 0x80 or more from spreading
  // its sign over the high half.
  for (size_t at = 1; at + 1 < message.size(); at += 2)
    keys.push_back(static_cast<uint16_t>(static_cast<uint8_t>(message[at]) |
                                         static_cast<uint8_t>(message[at + 1]) << 8));
}

std::string EncodeEnd(int exit_code) {
  return Kind(ConsoleKind::End) + std::to_string(exit_code);
}

bool DecodeEnd(std::string_view message, int& exit_code) {
  // One to three characters may follow the kind: E255 passes, E1000 does not.
  if (KindOf(message) != ConsoleKind::End || message.size() < 2 || message.size() > 4) return false;
  const std::string_view digits = message.substr(1);
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), exit_code);
  // The number must fill the rest: E12x is refused, though exit_code already holds 12, so it
  // counts only after true.
  return error == std::errc{} && end == digits.data() + digits.size();
}

std::string EncodeRefused(std::string_view line) {
  return Kind(ConsoleKind::Refused) + std::string(line);
}

}  // namespace vek
