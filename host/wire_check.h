// Whether a wire looks usable, found without opening it: a node check must change nothing
// and reach nobody.
#pragma once

#include <string>

#include "host/wire_address.h"

namespace vek {

// True when it does; otherwise `problem` says what is wrong and how to mend it. A socket the
// door connects to is not tried: that would reach the BBS.
bool CheckWire(const WireAddress& wire, std::string& problem);

}  // namespace vek
