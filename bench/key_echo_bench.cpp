// From a key the caller's terminal sends to its echo coming back, while the door waits in
// ConsoleReadLine: the door runs on the real host in its own thread, idling as it does in a
// call (the time slice given back every 100 passes, the host asleep in poll), and the
// benchmark is the far end of the socket, one key at a time. The reference: a thread that
// blocks in read and writes each byte back.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "bench/caller_line.h"
#include "door/console/input.h"
#include "host/real_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/wire_address.h"

namespace vek {
namespace {

constexpr int kKeysPerLine = 200;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ReadExactly(int fd, size_t count) {
  char buffer[64];
  while (count > 0) {
    const ssize_t n = read(fd, buffer, std::min(count, sizeof buffer));
    if (n <= 0) return false;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Whatever the door sends before it waits for the first key (nothing, as it stands).
void SkipPending(int fd) {
  char buffer[256];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 50) > 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

void BM_KeyEchoAtReadLine(benchmark::State& state) {
  const auto driver = static_cast<DriverKind>(state.range(0));
  state.SetLabel(DriverName(driver));
  SocketPair pair;
  HostOptions options;
  options.Headless = true;
  options.ComWires[1] = WireOf("fd:" + std::to_string(pair.fds[0]));
  std::thread door([&] {
    StartRun();
    RealHost host(options);
    AttachHost(&host);
    host.Start();
    RunProgram(
        [&] {
          OpenRemoteConsole(driver);
          while (std::string_view(ConsoleReadLine()) != "quit") {
          }
        },
        {"VEKBBS.EXE"});
    host.Finish();
    AttachHost(nullptr);
  });
  const int far_end = pair.fds[1];
  SkipPending(far_end);
  std::vector<double> latencies;
  latencies.reserve(static_cast<size_t>(state.max_iterations));
  int keys = 0;
  for (auto _ : state) {
    if (++keys % kKeysPerLine == 0) {
      // A line end now and then, outside the measured time: the echo is CR LF.
      if (!WriteAll(far_end, "\r") || !ReadExactly(far_end, 2)) break;
    }
    const char key = static_cast<char>('a' + keys % 26);
    const double start = MonotonicSeconds();
    if (!WriteAll(far_end, std::string_view(&key, 1)) || !ReadExactly(far_end, 1)) {
      state.SkipWithError("the door stopped echoing");
      break;
    }
    const double latency = MonotonicSeconds() - start;
    state.SetIterationTime(latency);
    latencies.push_back(latency * 1e6);
  }
  WriteAll(far_end, "\rquit\r");
  door.join();
  state.counters["p50_us"] = Percentile(latencies, 0.50);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
  state.counters["max_us"] = Percentile(latencies, 1.0);
}

void BM_ReferenceEchoThread(benchmark::State& state) {
  SocketPair pair;
  std::thread echo([&] {
    char c = 0;
    while (read(pair.fds[0], &c, 1) == 1 && write(pair.fds[0], &c, 1) == 1) {
    }
  });
  std::vector<double> latencies;
  latencies.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const double start = MonotonicSeconds();
    if (!WriteAll(pair.fds[1], "k") || !ReadExactly(pair.fds[1], 1)) {
      state.SkipWithError("the echo stopped");
      break;
    }
    const double latency = MonotonicSeconds() - start;
    state.SetIterationTime(latency);
    latencies.push_back(latency * 1e6);
  }
  pair.Close(1);
  echo.join();
  state.counters["p50_us"] = Percentile(latencies, 0.50);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
  state.counters["max_us"] = Percentile(latencies, 1.0);
}

BENCHMARK(BM_ReferenceEchoThread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

BENCHMARK(BM_KeyEchoAtReadLine)
    ->Arg(static_cast<int>(DriverKind::Internal))
    ->Arg(static_cast<int>(DriverKind::Fossil))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000);

}  // namespace
}  // namespace vek
