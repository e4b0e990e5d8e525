// Every test process offers its doors' consoles in a runtime directory of its own. ctest runs
// each case of the test program as a process of its own, side by side, and doors of two cases
// on the same node would otherwise meet on one console socket: the second door's note about it
// would land in the first case's screen log.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class PrivateRuntimeDir {
 public:
  PrivateRuntimeDir() {
    const char* given = getenv("XDG_RUNTIME_DIR");
    std::string pattern =
        std::string(given != nullptr && *given != '\0' ? given : "/tmp") + "/vek-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;  // the given directory stays in use
    path_ = pattern;
    owner_ = getpid();
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~PrivateRuntimeDir() {
    // A child the test forked ends through here too; the directory is its parent's.
    if (path_.empty() || getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
  PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

 private:
  std::string path_;
  pid_t owner_ = 0;
};

const PrivateRuntimeDir private_runtime_dir;

}  // namespace
