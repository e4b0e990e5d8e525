// The host's idle rule on the real clock: a door that looks at the clock every tenth idle
// call, as the status line makes it, beside a thread that simply blocks. The door's figure
// is its CPU and its wake-ups; the status line must still see every second.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "host/real_host.h"
#include "machine/per_run.h"

namespace vek {
namespace {

constexpr double kSeconds = 5;
constexpr int kIdlesPerLook = 10;

long Wakeups() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_IdleAtTheStatusLinesRhythm(benchmark::State& state) {
  StartRun();
  HostOptions options;
  options.Headless = true;
  RealHost host(options);
  AttachHost(&host);
  host.Start();
  for (auto _ : state) {
    // The reference: the same time blocked in poll, as a waiting cat is.
    const long reference_wakeups_before = Wakeups();
    const double reference_cpu_before = ThreadCpu();
    poll(nullptr, 0, static_cast<int>(kSeconds * 1000));
    const double reference_cpu = ThreadCpu() - reference_cpu_before;
    const long reference_wakeups = Wakeups() - reference_wakeups_before;

    // Two looks for the host to learn the door's rhythm, as a door's first second of waiting.
    for (int look = 0; look < 2; ++look) {
      host.Now();
      for (int idle = 0; idle < kIdlesPerLook; ++idle) host.Idle();
    }
    std::vector<int> seconds;
    const long wakeups_before = Wakeups();
    const double cpu_before = ThreadCpu();
    const double start = Monotonic();
    while (Monotonic() - start < kSeconds) {
      const HostDateTime now = host.Now();
      seconds.push_back(now.Minute * 60 + now.Second);
      for (int idle = 0; idle < kIdlesPerLook; ++idle) host.Idle();
    }
    const double wall = Monotonic() - start;
    const double cpu = ThreadCpu() - cpu_before;
    const long wakeups = Wakeups() - wakeups_before;
    // Every second shown once: after the first look, each is the one before plus one.
    bool ticks = seconds.size() >= 3;
    for (size_t i = 2; i < seconds.size(); ++i)
      if ((seconds[i] - seconds[i - 1] + 3600) % 3600 != 1) ticks = false;
    state.counters["door_cpu_percent"] = 100 * cpu / wall;
    state.counters["door_wakeups_per_s"] = static_cast<double>(wakeups) / wall;
    state.counters["ticks_every_second"] = ticks ? 1 : 0;
    state.counters["reference_cpu_percent"] = 100 * reference_cpu / kSeconds;
    state.counters["reference_wakeups_per_s"] = static_cast<double>(reference_wakeups) / kSeconds;
  }
  host.Finish();
  AttachHost(nullptr);
}

BENCHMARK(BM_IdleAtTheStatusLinesRhythm)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vek
