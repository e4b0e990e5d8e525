// A large ANSI file shown to a caller by ShowTextFile, through each driver: to a real socket
// (the real host's fd wire, drained by a reader thread on the far end) and to an in-memory
// wire that takes everything at once. The local ANSI emulation draws all of it, as in a call.
// The references: the same bytes written straight into the socket, and copied in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "bench/caller_line.h"
#include "door/comm/port.h"
#include "door/console/text_display.h"
#include "host/real_host.h"
#include "host/test/test_host.h"
#include "machine/com_wire.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wire_address.h"

namespace vek {
namespace {

constexpr size_t kFileBytes = 20 * 1024 * 1024;

// Text, colour changes, cursor moves, clears and CP437 line drawing, in lines of at most 79
// columns ending in CR LF; no end-of-file mark.
std::string MakeAnsiText(size_t bytes) {
  static const char* const kWords[] = {"BBS",   "caller", "advert", "node",   "door",
                                       "modem", "sysop",  "Vek",    "14400",  "ANSI",
                                       "files", "echo",   "net",    "online", "24h"};
  static const char* const kSequences[] = {
      "\x1b[0m",      "\x1b[1;33m", "\x1b[0;36m", "\x1b[1;37;44m",   "\x1b[5;31m",
      "\x1b[0;1;32m", "\x1b[K",     "\x1b[40m",   "\x1b[1;5;35;41m", "\x1b[12;5f"};
  std::mt19937 random(1995);
  std::string text;
  text.reserve(bytes + 128);
  int lines = 0;
  while (text.size() < bytes) {
    if (++lines % 500 == 0) text += "\x1b[2J\x1b[H";
    int column = 0;
    while (column < 70) {
      const uint32_t pick = random() % 10;
      if (pick < 3) {
        text += kSequences[random() % std::size(kSequences)];
      } else if (pick == 3) {
        const int run = static_cast<int>(random() % 8) + 1;
        text.append(static_cast<size_t>(run), static_cast<char>(0xC4));  // ─
        text.push_back(static_cast<char>(0xB3));                         // │
        column += run + 1;
      } else {
        const std::string word = kWords[random() % std::size(kWords)];
        text += word + " ";
        column += static_cast<int>(word.size()) + 1;
      }
    }
    text += "\r\n";
  }
  return text;
}

// The file, made once in a scratch directory that becomes the current one.
struct AnsiFile {
  AnsiFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      Directory = pattern;
      std::filesystem::current_path(Directory);
    }
    const std::string text = MakeAnsiText(kFileBytes);
    std::ofstream(Directory / "BIG.ANS", std::ios::binary) << text;
    Size = text.size();
  }
  ~AnsiFile() {
    std::error_code ignored;
    std::filesystem::remove_all(Directory, ignored);
  }
  std::filesystem::path Directory;
  size_t Size = 0;
};

AnsiFile& TheAnsiFile() {
  static AnsiFile file;
  return file;
}

// The whole display: the file named without an extension is BIG.ANS for an ANSI caller,
// shown non-stop.
void ShowBigFile(DriverKind driver) {
  OpenRemoteConsole(driver);
  ShowTextFile("BIG");
  CommDrainOutput();
}

void Report(benchmark::State& state, size_t bytes, double door_cpu_seconds) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["door_cpu_s"] = door_cpu_seconds;
  state.counters["MB_per_door_cpu_s"] = static_cast<double>(bytes) / 1e6 / door_cpu_seconds;
}

void BM_ShowTextFileToSocket(benchmark::State& state) {
  const auto driver = static_cast<DriverKind>(state.range(0));
  state.SetLabel(DriverName(driver));
  const AnsiFile& file = TheAnsiFile();
  SocketPair pair;
  std::atomic<uint64_t> received{0};
  std::thread far_end([&] {
    static char buffer[1 << 16];
    for (;;) {
      const ssize_t n = read(pair.fds[1], buffer, sizeof buffer);
      if (n <= 0) break;
      received += static_cast<uint64_t>(n);
    }
  });
  StartRun();
  HostOptions options;
  options.Headless = true;
  options.ComWires[1] = WireOf("fd:" + std::to_string(pair.fds[0]));
  uint64_t expected = 0;
  double cpu = 0;
  {
    RealHost host(options);
    AttachHost(&host);
    host.Start();
    for (auto _ : state) {
      expected += file.Size;
      const double cpu_before = ThreadCpuSeconds();
      RunProgram([&] { ShowBigFile(driver); }, {"VEKBBS.EXE"});
      // Done when the far end has it all; what the wire still holds goes out meanwhile.
      while (received.load() < expected) {
        Registers r;
        Intr(0x28, r);
      }
      cpu += ThreadCpuSeconds() - cpu_before;
    }
    host.Finish();
    AttachHost(nullptr);
  }
  pair.Close(0);
  far_end.join();
  Report(state, file.Size * state.iterations(), cpu);
}

// A far end that takes everything at once and only counts it.
class SinkWire final : public ComWire {
 public:
  size_t Receive(uint8_t*, size_t) override { return 0; }
  size_t Transmit(const uint8_t*, size_t count) override {
    Taken += count;
    return count;
  }
  bool TransmitEmpty() override { return true; }
  void PurgeTransmit() override {}
  void PurgeReceive() override {}
  bool Carrier() override { return true; }
  bool ClearToSend() override { return true; }
  void SetLine(uint32_t, uint8_t, char, uint8_t) override {}
  void SetModemControl(bool, bool) override {}
  uint64_t Taken = 0;
};

void BM_ShowTextFileToMemory(benchmark::State& state) {
  const auto driver = static_cast<DriverKind>(state.range(0));
  state.SetLabel(DriverName(driver));
  const AnsiFile& file = TheAnsiFile();
  StartRun();
  SinkWire sink;
  double cpu = 0;
  {
    TestHost host;
    host.SetWire(1, &sink);
    for (auto _ : state) {
      const double cpu_before = ThreadCpuSeconds();
      RunProgram([&] { ShowBigFile(driver); }, {"VEKBBS.EXE"});
      cpu += ThreadCpuSeconds() - cpu_before;
    }
  }
  if (sink.Taken < file.Size * state.iterations()) state.SkipWithError("bytes went missing");
  Report(state, file.Size * state.iterations(), cpu);
}

void BM_ReferenceWriteToSocket(benchmark::State& state) {
  const AnsiFile& file = TheAnsiFile();
  const std::string text = ReadFileBytes(file.Directory / "BIG.ANS");
  SocketPair pair;
  std::thread far_end([&] {
    static char buffer[1 << 16];
    while (read(pair.fds[1], buffer, sizeof buffer) > 0) {
    }
  });
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_before = ThreadCpuSeconds();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n =
          write(pair.fds[0], text.data() + done, std::min<size_t>(text.size() - done, 1 << 16));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    cpu += ThreadCpuSeconds() - cpu_before;
  }
  pair.Close(0);
  far_end.join();
  state.counters["MB_per_cpu_s"] =
      static_cast<double>(text.size() * state.iterations()) / 1e6 / cpu;
}

void BM_ReferenceCopyToMemory(benchmark::State& state) {
  const std::string text = ReadFileBytes(TheAnsiFile().Directory / "BIG.ANS");
  std::string copy;
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_before = ThreadCpuSeconds();
    copy.assign(text);
    benchmark::DoNotOptimize(copy.data());
    cpu += ThreadCpuSeconds() - cpu_before;
  }
  state.counters["MB_per_cpu_s"] =
      static_cast<double>(text.size() * state.iterations()) / 1e6 / cpu;
}

void Drivers(benchmark::internal::Benchmark* b) {
  b->Arg(static_cast<int>(DriverKind::Internal));
  b->Arg(static_cast<int>(DriverKind::Fossil));
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(BM_ShowTextFileToSocket)->Apply(Drivers);
BENCHMARK(BM_ReferenceWriteToSocket)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowTextFileToMemory)->Apply(Drivers);
BENCHMARK(BM_ReferenceCopyToMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vek
