// A wire as a test writes it on the command line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/wire_address.h"

namespace vek {

// A text that is no wire is the test's own mistake: it stops at once, saying why.
inline WireAddress WireOf(std::string_view text) {
  std::string reason;
  if (auto wire = ReadWireAddress(text, reason)) return *wire;
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(text.size()), text.data(), reason.c_str());
  std::abort();
}

}  // namespace vek
