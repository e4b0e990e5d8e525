// The advertisements of given numbers, found in one pass over the files.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "vekads/advertisement_reader.h"

namespace vek {

struct FoundAds {
  std::map<size_t, StoredAdvertisement> ByNumber;
  size_t Count = 0;  // advertisements in the files
};

// Reads to the end; false after a read error (the reader tells).
bool FindAds(AdvertisementReader& reader, const std::vector<size_t>& numbers, FoundAds& found);

// The numbers not found, in the order given.
std::vector<size_t> MissingNumbers(const std::vector<size_t>& numbers, const FoundAds& found);

}  // namespace vek
