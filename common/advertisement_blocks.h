// The nine-line block in which the door stores one advertisement in each of its files, and
// that block read back. The reader is the writer's exact inverse: it takes nine lines for a
// block only when the writer gives exactly those lines for the fields read from them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runtime/short_string.h"

namespace vek {

class TextFile;

inline constexpr size_t kAdvertisementFields = 6;
enum AdvertisementField : size_t {
  kBbsName,
  kSysopName,
  kPhoneNumbers,
  kHours,
  kBaudRates,
  kOtherInformation,
};
// The six fields in their order, each as one line of input gives it.
using AdvertisementFields = std::array<String255, kAdvertisementFields>;

inline constexpr size_t kBlockLines = 9;
inline constexpr size_t kBlockHeadLines = 3;  // a blank, the row of stars, a blank
extern const std::array<std::string_view, kAdvertisementFields> kAdvertisementLabels;
// What comes before each label in the coded text of an ANSI field line: white.
inline constexpr std::string_view kAnsiLabelCode = "`%";

// The ASCII block: every field as given (the caller's codes removed), after its label.
void WriteAsciiBlock(TextFile& file, const AdvertisementFields& plain);
// The ANSI block: every field as typed, its codes as ANSI sequences, after its label in
// white; the other information is `other` (stripped in the all-advertisements file, as typed
// in the last-advertisement file). Each coded line is cut at 255 characters.
void WriteAnsiBlock(TextFile& file, const AdvertisementFields& typed, std::string_view other);

enum class BlockKind { kAscii, kAnsi };

// Whether a line (without its line end) can be line `index` (0 to 8) of a block; the value of
// a field line goes to `value` when it is given.
bool FitsBlockLine(BlockKind kind, std::string_view line, size_t index, String255* value = nullptr);

// The fields of nine lines that are a whole block: the stored form of each (for an ANSI block,
// as typed, with codes); false when the writer could not have written these lines.
bool ReadBlock(BlockKind kind, std::span<const std::string_view, kBlockLines> lines,
               AdvertisementFields& fields);

}  // namespace vek
