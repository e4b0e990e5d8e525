// Main-menu choice A: the caller enters an advertisement, sees it back and confirms it.
#pragma once

namespace vek {

void AddAdvertisement();

}  // namespace vek
