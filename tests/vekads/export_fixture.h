// Advertisements as the door stores them, for the export tests: the nine-line blocks of the
// ANSI and ASCII files, built from the fields as a caller typed them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vekads/exported_ads.h"

namespace vek::test {

inline constexpr std::string_view kWhite = "\x1b[1;37m";

struct FixtureAd {
  std::string BbsName;  // stripped
  std::string Ansi;
  std::string Ascii;
};

// `name_ansi` is the BBS name as the ANSI file holds it (its codes already sequences).
inline FixtureAd MakeAd(std::string_view name, std::string_view name_ansi,
                        std::string_view other = "Files and doors") {
  static constexpr std::string_view kLabels[] = {
      "BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
      "Hours             : ", "Baud Rates        : ", "Other Information : "};
  const std::string values[] = {std::string(name), "Joe Sysop",       "555-0100", "24h",
                                "33600",           std::string(other)};
  FixtureAd ad;
  ad.BbsName = name;
  const std::string head = " \r\n *****************************************************\r\n \r\n";
  ad.Ansi = ad.Ascii = head;
  for (size_t field = 0; field < 6; ++field) {
    ad.Ascii += std::string(kLabels[field]) + values[field] + "\r\n";
    ad.Ansi += std::string(kWhite) + std::string(kLabels[field]) +
               (field == 0 ? std::string(name_ansi) : values[field]) + "\r\n";
  }
  return ad;
}

inline std::vector<ExportedAd> Exported(const std::vector<FixtureAd>& ads) {
  std::vector<ExportedAd> exported;
  for (size_t i = 0; i < ads.size(); ++i)
    exported.push_back(ExportedAd{i + 1, ads[i].BbsName, ads[i].Ansi, ads[i].Ascii});
  return exported;
}

}  // namespace vek::test
