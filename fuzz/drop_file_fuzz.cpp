// Every drop-file reader on any file. The first byte picks the reader, so each gets its share;
// with VEK_FUZZ_READER set to a BBS type number, every input goes to that one reader instead.
// For the local log-on the input is what the sysop types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "door/base/door_context.h"
#include "door/dropfile/drop_file.h"
#include "door/dropfile/formats.h"
#include "door/setup/node_config.h"
#include "fuzz/fuzz_node.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace {

const vek::DropFileFormat* fixed_reader = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  if (const char* type = std::getenv("VEK_FUZZ_READER")) {
    fixed_reader = vek::DropFileFormatOf(static_cast<vek::BbsType>(std::atoi(type)));
    if (fixed_reader == nullptr) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::DropFileFormat* reader = fixed_reader;
  if (reader == nullptr) {
    if (size == 0) return 0;
    const auto formats = vek::DropFileFormats();
    reader = &formats[data[0] % formats.size()];
    ++data;
    --size;
  }
  const std::string_view input = vek::AsText(data, size);
  if (!reader->FileName.empty()) vek::WriteNodeFile(reader->FileName, input);

  vek::StartRun();
  vek::TestHost host;
  host.StallLimit = 20;  // the keys run out: the log-on would wait for ever
  if (reader->FileName.empty()) host.TypeKeys(input);
  const vek::BbsType bbs_type = reader->Type;
  vek::RunProgram(
      [bbs_type] {
        vek::CrtInit();
        vek::StoreConfigDefaults();
        vek::Door.NodeNumber = 1;
        vek::Door.BbsType = bbs_type;
        vek::ReadDropFile();
      },
      {"VEKBBS.EXE"});
  return 0;
}
