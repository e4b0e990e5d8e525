#include "common/advertisement_blocks.h"

#include "common/coded_text.h"
#include "common/color_codes.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

constexpr std::array<std::string_view, kBlockHeadLines> kBlockHead = {
    " ", " *****************************************************", " "};
constexpr std::string_view kAnsiLabelCode = "`%";

String255 AnsiCodedLine(size_t field, std::string_view value) {
  String255 line = kAnsiLabelCode;
  line += kAdvertisementLabels[field];
  line += value;
  return line;
}

// The ANSI form of a coded text, as WriteCodedAnsiLine writes it without its line end.
std::string AnsiForm(std::string_view coded) {
  std::string ansi;
  ansi += WalkColorCodes(
      coded, [&ansi](std::string_view piece) { ansi += piece; },
      [&ansi](const ColorCode& code) { ansi += code.AnsiSequence; });
  return ansi;
}

bool HeadLineMatches(std::string_view line, size_t index) {
  return line == kBlockHead[index];
}

// The value after a field's label, or false when the line is no field line of that kind.
bool FieldValue(BlockKind kind, std::string_view line, size_t field, std::string& value) {
  const std::string_view label = kAdvertisementLabels[field];
  if (kind == BlockKind::kAscii) {
    if (!line.starts_with(label) || line.size() - label.size() > String255::kCapacity) return false;
    value.assign(line.substr(label.size()));
    return true;
  }
  const std::string coded = CodedFromAnsi(line);
  if (!coded.starts_with(kAnsiLabelCode) ||
      !std::string_view(coded).substr(kAnsiLabelCode.size()).starts_with(label) ||
      coded.size() > String255::kCapacity || AnsiForm(coded) != line)
    return false;
  value = coded.substr(kAnsiLabelCode.size() + label.size());
  return true;
}

}  // namespace

const std::array<std::string_view, kAdvertisementFields> kAdvertisementLabels = {
    "BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
    "Hours             : ", "Baud Rates        : ", "Other Information : ",
};

void WriteAsciiBlock(TextFile& file, const AdvertisementFields& plain) {
  for (std::string_view line : kBlockHead) file.WriteLine(line);
  for (size_t field = 0; field < kAdvertisementFields; ++field)
    file.WriteLine(std::string(kAdvertisementLabels[field]) + plain[field].str());
}

void WriteAnsiBlock(TextFile& file, const AdvertisementFields& typed, std::string_view other) {
  for (std::string_view line : kBlockHead) WriteCodedAnsiLine(file, line);
  for (size_t field = 0; field < kAdvertisementFields; ++field) {
    const std::string_view value =
        field == kOtherInformation ? other : std::string_view(typed[field]);
    WriteCodedAnsiLine(file, AnsiCodedLine(field, value));
  }
}

bool FitsBlockLine(BlockKind kind, std::string_view line, size_t index) {
  if (index < kBlockHeadLines) return HeadLineMatches(line, index);
  if (index >= kBlockLines) return false;
  std::string value;
  return FieldValue(kind, line, index - kBlockHeadLines, value);
}

bool ReadBlock(BlockKind kind, std::span<const std::string_view, kBlockLines> lines,
               AdvertisementFields& fields) {
  for (size_t index = 0; index < kBlockHeadLines; ++index)
    if (!HeadLineMatches(lines[index], index)) return false;
  for (size_t field = 0; field < kAdvertisementFields; ++field) {
    std::string value;
    if (!FieldValue(kind, lines[kBlockHeadLines + field], field, value)) return false;
    fields[field] = value;
  }
  return true;
}

}  // namespace vek
