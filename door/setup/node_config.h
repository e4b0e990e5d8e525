// The node configuration: the defaults every run starts from before the node's file and
// the command line are read.
#pragma once

namespace vek {

void StoreConfigDefaults();

}  // namespace vek
