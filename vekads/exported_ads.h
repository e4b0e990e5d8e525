// The advertisements an export shows, oldest first, as they stand in the files: the parts of
// the files that are no whole advertisement are left out of every export.
#pragma once

#include <string_view>

namespace vek {

struct ExportedAd {
  int Number = 0;               // 1 = the oldest, as `vekads list` numbers them
  std::string_view BbsName;     // with the caller's colour codes removed
  std::string_view AnsiBlock;   // its nine lines in the all-advertisements ANSI file
  std::string_view AsciiBlock;  // and in the ASCII file, line ends included
};

}  // namespace vek
