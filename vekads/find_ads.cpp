/*
 * Picks requested advertisements out of one sequential read: the pass keeps the matching ones
 * under their numbers and notes the last number seen, and a lookup in that result afterwards tells
 * which requests had no match.
 */
#include "vekads/find_ads.h"

#include <algorithm>
#include <utility>

namespace vek {

bool FindAds(AdvertisementReader& reader, const std::vector<size_t>& numbers, FoundAds& found) {
  found = FoundAds();
  StoredAdvertisement ad;
  UnparsedPart part;
  for (AdvertisementReader::Item item;
       (item = reader.Next(ad, part)) != AdvertisementReader::Item::kEnd;) {
    if (item != AdvertisementReader::Item::kAdvertisement) continue;
    // Set before the move below, for every advertisement.
    found.Count = ad.Number;
    if (std::find(numbers.begin(), numbers.end(), ad.Number) != numbers.end())
      found.ByNumber.emplace(ad.Number, std::move(ad));
  }
  return reader.Error() == 0;
}

std::vector<size_t> MissingNumbers(const std::vector<size_t>& numbers, const FoundAds& found) {
  std::vector<size_t> missing;
  for (const size_t number : numbers)
    if (!found.ByNumber.contains(number)) missing.push_back(number);
  return missing;
}

}  // namespace vek
