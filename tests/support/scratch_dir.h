// A scratch directory for a test, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vek {

inline void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch directory";
    root_ = pattern;
  }
  ~ScratchDir() {
    if (entered_) std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Path(std::string_view relative) const { return root_ / relative; }
  // The DOS name of a file in the directory: the root, a backslash and the relative name.
  std::string Dos(std::string_view relative) const {
    return root_.string() + "\\" + std::string(relative);
  }
  void WriteFile(std::string_view relative, std::string_view bytes) const {
    WriteFileBytes(Path(relative), bytes);
  }
  std::string ReadFile(std::string_view relative) const { return ReadFileBytes(Path(relative)); }

  // Makes the directory the current one until the scratch directory goes.
  void Enter() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    entered_ = true;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

}  // namespace vek
