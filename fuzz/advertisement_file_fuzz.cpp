// A file of advertisements on any bytes, as vekads reads a file a sysop may have edited: the
// first byte picks the kind of file and how many bytes each read gives. The parts must be the
// file, in order and whole, and every block must be what the door's writer gives for its
// fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/advertisement_blocks.h"
#include "common/advertisement_file_reader.h"
#include "fuzz/fuzz_node.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "runtime/text_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const vek::BlockKind kind = data[0] & 1 ? vek::BlockKind::kAnsi : vek::BlockKind::kAscii;
  const size_t chunk = 1 + (data[0] >> 1);
  const std::string file(vek::AsText(data + 1, size - 1));
  size_t at = 0;
  vek::AdvertisementFileReader reader(kind, [&](char* buffer, size_t capacity, size_t& done) {
    done = std::min({capacity, chunk, file.size() - at});
    std::copy_n(file.data() + at, done, buffer);
    at += done;
    return uint16_t{0};
  });
  std::string joined;
  std::string blocks;
  std::vector<vek::AdvertisementFields> fields;
  int64_t next_line = 1;
  for (vek::AdvertisementFilePart part; reader.Next(part);) {
    if (part.Offset != static_cast<int64_t>(joined.size())) std::abort();
    if (part.FirstLine != next_line || part.LastLine < part.FirstLine) std::abort();
    if (part.IsBlock && part.LastLine - part.FirstLine != 8) std::abort();
    next_line = part.LastLine + 1;
    joined += part.Bytes;
    if (!part.IsBlock) continue;
    // Blocks whose lines end in CR LF are what the writer writes; others only read as blocks.
    if (part.Bytes.find("\r\n") == std::string::npos) continue;
    bool crlf_only = true;
    for (size_t i = 0; i < part.Bytes.size(); ++i) {
      if ((part.Bytes[i] == '\n') != (i > 0 && part.Bytes[i - 1] == '\r')) crlf_only = false;
      if (part.Bytes[i] == '\r' && (i + 1 == part.Bytes.size() || part.Bytes[i + 1] != '\n'))
        crlf_only = false;
    }
    if (!crlf_only || !part.Bytes.ends_with("\r\n")) continue;
    blocks += part.Bytes;
    fields.push_back(part.Fields);
  }
  if (joined != file || reader.Error() != 0) std::abort();
  if (fields.empty()) return 0;

  vek::StartRun();
  vek::TestHost host;
  vek::RunProgram(
      [&] {
        vek::TextFile again;
        again.Assign("AGAIN.ADS");
        again.Rewrite();
        for (const auto& ad : fields) {
          if (kind == vek::BlockKind::kAscii) {
            vek::WriteAsciiBlock(again, ad);
          } else {
            vek::WriteAnsiBlock(again, ad, ad[vek::kOtherInformation]);
          }
        }
        again.Close();
      },
      {"VEKADS"});
  if (vek::ReadNodeFile("AGAIN.ADS") != blocks) std::abort();
  return 0;
}
