// The drop-file formats the door reads: one row each, naming the BBSTYPE word of the node
// configuration, the BbsType it stores, the file the BBS writes and the reader. The node
// configuration reader, the dispatcher and the fuzz target all use this one table.
#pragma once

#include <span>
#include <string_view>

#include "door/base/door_context.h"

namespace vek {

// Fills the caller fields of Door from the named file in DropFilePath.
using DropFileReader = void (*)(std::string_view file_name);

struct DropFileFormat {
  std::string_view Keyword;  // the BBSTYPE word, upper case
  BbsType Type;
  std::string_view FileName;  // as the BBS writes it for node 1; empty when no file is read
  DropFileReader Reader;
};

std::span<const DropFileFormat> DropFileFormats();

// nullptr when no row has it.
const DropFileFormat* DropFileFormatNamed(std::string_view keyword);
const DropFileFormat* DropFileFormatOf(BbsType type);

}  // namespace vek
