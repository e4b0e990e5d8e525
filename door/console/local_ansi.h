// The sysop's view of an ANSI screen: while a text file is shown, its bytes are interpreted
// here (a small subset of ANSI X3.64) and drawn with the local console. Nothing here reaches
// the caller.
#pragma once

#include <string_view>

namespace vek {

void LocalAnsiWrite(std::string_view text);
// A sequence may arrive split over any number of calls; it is collected across them.
void LocalAnsiWriteChar(char c);
// Leaves any half-collected sequence and the bold and blink attributes behind.
void LocalAnsiReset();

}  // namespace vek
