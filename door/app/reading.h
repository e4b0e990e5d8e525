// Main-menu choices R, L and I: all advertisements, the last one, the instructions.
#pragma once

namespace vek {

void ReadAdvertisements();
void ReadLastAdvertisement();
void ShowInstructions();

}  // namespace vek
