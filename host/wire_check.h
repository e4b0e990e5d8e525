// Whether a wire as written on the command line (tty:PATH, fd:N, stdio, tcp:HOST:PORT,
// unix:PATH) looks usable, found without opening it: a node check must change nothing and
// reach nobody.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// True when it does; otherwise `problem` says what is wrong and how to mend it.
bool CheckWireText(std::string_view wire, std::string& problem);

}  // namespace vek
