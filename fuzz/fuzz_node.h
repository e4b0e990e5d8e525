// What every fuzz target needs: a scratch directory of its own as the current directory, and
// a fresh run on the test host for each input.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace vek {

// Made once per process, so fuzzers running side by side never share files, and removed when
// the fuzzer ends normally (one that crashed leaves it, to be looked at).
inline void EnterFuzzNode() {
  static std::string directory =
      (std::filesystem::temp_directory_path() / "vek-fuzz-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) {
    std::perror("vek fuzz: no scratch directory");
    std::abort();
  }
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  });
}

inline void WriteNodeFile(std::string_view name, std::string_view bytes) {
  std::ofstream(std::string(name), std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadNodeFile(std::string_view name) {
  std::ifstream in{std::string(name), std::ios::binary};
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vek
