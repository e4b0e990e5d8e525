// The node configuration: the defaults every run starts from, then the command line and the
// node's configuration file (VEK.CTL, or VEK<n>.CTL with /M<n>).
#pragma once

#include <string>
#include <string_view>

#include "runtime/text_file.h"

namespace vek {

void StoreConfigDefaults();

// Defaults, the command line, then the file; /L last. Ends the program (exit code 0) when no
// configuration file opens or a BBSTYPE or STATUS value is not one the door knows.
void ReadNodeConfig(std::string_view file_name);

// Opens the file (the /M suffix put in its name), else marlix.ctl; false when neither opens.
bool OpenNodeConfig(TextFile& file, std::string_view file_name);

// What one line of the file did to Door: nothing (a comment or a blank line), its keyword's
// change, nothing since the keyword is not one the door knows (the door ignores the line), or
// nothing since the value is not one the door takes (the door stops with an error).
enum class ConfigLineKind { kSkipped, kApplied, kUnknown, kInvalid };
ConfigLineKind ApplyConfigLine(std::string_view line);

// The n-th (1 to 3) space-separated word of the line in upper case; empty when there is none.
std::string ConfigWord(std::string_view line, int n);
// The line without its first word and the spaces around the rest; case kept.
std::string ConfigRest(std::string_view line);

// The configuration file's name with the node suffix of /M put before the extension.
std::string ConfigFileName(std::string_view file_name);

}  // namespace vek
