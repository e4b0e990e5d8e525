#include "machine/video.h"

#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<VideoMemory> video;
}

VideoMemory& Video = *video;

void VideoMemory::Clear() {
  for (auto& row : Cells)
    for (auto& cell : row) cell = VideoCell{};
  CursorColumn = 0;
  CursorRow = 0;
}

}  // namespace vek
