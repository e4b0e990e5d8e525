// What every fuzz target needs: a scratch directory of its own as the current directory, and
// a fresh run on the test host for each input.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vek {

// Made once per process, so fuzzers running side by side never share files.
inline void EnterFuzzNode() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vek-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("vek fuzz: no scratch directory");
    std::abort();
  }
}

inline void WriteNodeFile(std::string_view name, std::string_view bytes) {
  std::ofstream(std::string(name), std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vek
