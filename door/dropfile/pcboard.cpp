// PCBOARD.SYS: one binary record, in the layout of PCBoard 12 or of PCBoard 14 and 15.
#include "door/dropfile/pcboard.h"

#include <cmath>
#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"
#include "runtime/byte_file.h"

namespace vek {
namespace {

constexpr std::string_view kPcb12OpenError = "Can't read system file PCBOARD.SYS";
constexpr std::string_view kPcbOpenError = "... Unable to open pcboard.sys file...";

constexpr std::string_view kLocalSpeed = "Local";
constexpr uint16_t kPcbSecurity = 50;
constexpr uint8_t kRipFlag = 0x02;

// The drop file is only read; opened for reading, a write-protected one opens too.
void ReadRecord(std::string_view name, std::string_view open_error, PcboardRecord& record) {
  ByteFile file;
  file.Assign(DropFileFullName(name));
  if (file.TryReset(DosAccess::Read) != 0) DropFileError(open_error);
  file.Read(record.data(), record.size());
  file.Close();
}

std::string_view Field(const PcboardRecord& record, size_t offset, size_t size) {
  return {reinterpret_cast<const char*>(record.data()) + offset, size};
}

// Fixed-width fields are padded with blanks or zero bytes.
std::string ZerosAsBlanks(std::string_view field) {
  std::string text(field);
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

bool IsPadding(char c) {
  return c == ' ' || c == '\0';
}

// Padding goes from both ends, but a name never becomes shorter than one character.
std::string TrimmedName(std::string_view field) {
  while (field.size() > 1 && IsPadding(field.front())) field.remove_prefix(1);
  while (field.size() > 1 && IsPadding(field.back())) field.remove_suffix(1);
  return UpperCaseText(field);
}

int32_t Pcb12Speed(char first, char second) {
  int32_t speed = 300;
  if (first == '1' && second == '2') speed = 1200;
  if (first == '2') speed = 2400;
  if (first == '4') speed = 4800;
  if (first == '9') speed = 9600;
  if (first == '1' && second == '9') speed = 19200;
  return speed;
}

}  // namespace

double MbfSingleToReal(std::span<const uint8_t, 4> bytes) {
  const int exponent = bytes[3];
  if (exponent == 0) return 0;
  const uint32_t fraction =
      (uint32_t{bytes[2] & 0x7Fu} << 16) | (uint32_t{bytes[1]} << 8) | bytes[0];
  const double magnitude = std::ldexp(1.0 + fraction / 8388608.0, exponent - 129);
  return std::trunc((bytes[2] & 0x80) != 0 ? -magnitude : magnitude);
}

uint8_t Pcb12MinutesLeft(const PcboardRecord& record) {
  const auto number = [&](size_t offset) {
    return MbfSingleToReal(std::span<const uint8_t, 4>(record.data() + offset, 4));
  };
  const double x = number(72), y = number(76), z = number(80);
  const double minutes = std::round((y - (z - x)) / 60);
  // The field is 8 bits: too much time is the most it holds, and time gone is none left.
  if (minutes > 255) return 255;
  if (minutes < 0) return 0;
  return static_cast<uint8_t>(minutes);
}

void ReadPcboardSys12(std::string_view file_name) {
  Door.SecurityLevel = 0;
  Door.LocalMode = false;
  PcboardRecord record;
  ReadRecord(file_name, kPcb12OpenError, record);

  SetCallerName(ZerosAsBlanks(Field(record, 14, 25)));
  const char first = static_cast<char>(record[10]);
  Door.BaudRate = Pcb12Speed(first, static_cast<char>(record[11]));
  if (first == 'L') Door.LocalMode = true;
  Door.DisplayMode = record[57] == '0' ? kDisplayPlain : kDisplayAnsi;
  Door.TimeAllowed = Pcb12MinutesLeft(record);
  // This layout has no port: ComPort stays as configured.
}

void ReadPcboardSys(std::string_view file_name) {
  PcboardRecord record;
  ReadRecord(file_name, kPcbOpenError, record);

  const std::string_view full_name = Field(record, 84, 25);
  const size_t blank = full_name.find(' ');
  const std::string first_name = TrimmedName(Field(record, 25, 15));
  const std::string last_name =
      TrimmedName(blank == std::string_view::npos ? full_name : full_name.substr(blank + 1));

  uint8_t port = static_cast<uint8_t>(TextToNumber(Field(record, 125, 1)));
  int32_t speed = TextToNumber(WithoutTrailingBlanks(Field(record, 13, 5)));
  if (Field(record, 18, 5) == kLocalSpeed) speed = 0;
  if (speed == 0) port = 0;

  // Any other graphics byte is taken as plain text.
  uint8_t graphics = record[11] == 'Y' ? 2 : 0;
  if (Door.BbsType == kBbsPcb15 && (record[127] & kRipFlag) != 0) graphics = 4;
  const auto minutes = static_cast<uint16_t>(record[109] | (record[110] << 8));

  Door.UserFirstName = first_name;
  Door.UserLastName = last_name;
  Door.ComPort = port;
  Door.BaudRate = speed;
  Door.DisplayMode = static_cast<DisplayMode>(graphics + 1);
  Door.TimeAllowed = static_cast<int16_t>(minutes);
  Door.SecurityLevel = kPcbSecurity;
  Door.LocalMode = speed == 0 || port == 0;
}

}  // namespace vek
