#include "common/advertisement_blocks.h"

#include "common/coded_text.h"
#include "common/color_codes.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

constexpr std::array<std::string_view, kBlockHeadLines> kBlockHead = {
    " ", " *****************************************************", " "};

// The sequence of the labels' colour.
std::string_view White() {
  return FindColorCode(kAnsiLabelCode[1])->AnsiSequence;
}

String255 AnsiCodedLine(size_t field, std::string_view value) {
  String255 line = kAnsiLabelCode;
  line += kAdvertisementLabels[field];
  line += value;
  return line;
}

bool HeadLineMatches(std::string_view line, size_t index) {
  return line == kBlockHead[index];
}

// The value after a field's label, or false when the line is no field line of that kind that
// the writer could have written.
bool FieldValue(BlockKind kind, std::string_view line, size_t field, String255* value) {
  const std::string_view label = kAdvertisementLabels[field];
  if (kind == BlockKind::kAscii) {
    if (!line.starts_with(label) || line.size() - label.size() > String255::kCapacity) return false;
    if (value != nullptr) *value = line.substr(label.size());
    return true;
  }
  const std::string_view white = White();
  if (!line.starts_with(white) || !line.substr(white.size()).starts_with(label)) return false;
  std::string coded;
  // The coded line (the label's code, the label, the value) is at most 255 characters.
  if (!CodedFromAnsi(line.substr(white.size() + label.size()), coded) ||
      kAnsiLabelCode.size() + label.size() + coded.size() > String255::kCapacity)
    return false;
  if (value != nullptr) *value = coded;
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

bool FitsBlockLine(BlockKind kind, std::string_view line, size_t index, String255* value) {
  if (index < kBlockHeadLines) return HeadLineMatches(line, index);
  if (index >= kBlockLines) return false;
  return FieldValue(kind, line, index - kBlockHeadLines, value);
}

bool ReadBlock(BlockKind kind, std::span<const std::string_view, kBlockLines> lines,
               AdvertisementFields& fields) {
  for (size_t index = 0; index < kBlockHeadLines; ++index)
    if (!HeadLineMatches(lines[index], index)) return false;
  for (size_t field = 0; field < kAdvertisementFields; ++field)
    if (!FieldValue(kind, lines[kBlockHeadLines + field], field, &fields[field])) return false;
  return true;
}

}  // namespace vek
