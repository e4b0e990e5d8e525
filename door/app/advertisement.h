// Main-menu choice A: the caller enters an advertisement, sees it back and confirms it.
#pragma once

namespace vek {

void AddAdvertisement();

// A store killed part way leaves the files as it stopped, with its journal beside them, until
// the next store puts them back. The listings put them back first, so that a caller never
// sees half an advertisement.
void PutBackKilledStore();

}  // namespace vek
