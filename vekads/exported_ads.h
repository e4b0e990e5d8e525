// The advertisements an export shows, oldest first, as they stand in the files: the parts of
// the files that are no whole advertisement are left out of every export.
#pragma once

#include <string>

namespace vek {

struct ExportedAd {
  size_t Number = 0;       // 1 = the oldest, as `vekads list` numbers them
  std::string BbsName;     // with the caller's colour codes removed
  std::string AnsiBlock;   // as the ANSI file of all advertisements stores it, line ends included
  std::string AsciiBlock;  // and the ASCII file; empty when that file does not hold it
};

}  // namespace vek
