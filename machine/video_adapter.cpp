#include "machine/video_adapter.h"

#include "machine/per_run.h"

namespace vek {
namespace {
PerRun<VideoAdapter> adapter;
}

VideoAdapter& Adapter = *adapter;

}  // namespace vek
