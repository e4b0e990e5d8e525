// The drop files a BBS writes for its door, one table row per format.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// What the drop file tells the door about this call.
struct CallFacts {
  int Node = 1;
  std::string CallerName;  // "First Last"
  int Minutes = 60;
  int Handle = 0;  // the caller's descriptor in the door (DOOR32.SYS)
};

struct DropFileFormat {
  std::string_view Keyword;   // the node configuration's BBSTYPE
  std::string_view FileName;  // as the BBS names it
  std::string (*Text)(const CallFacts& call);
};

const DropFileFormat* DropFileFormatNamed(std::string_view keyword);

// Writes the drop file into directory and gives its path; empty on failure.
std::string DropFileWrite(const DropFileFormat& format, const std::string& directory,
                          const CallFacts& call);

}  // namespace launcher
