// Every drop-file reader on any file. The first byte picks the reader, so each gets its share;
// with VEK_FUZZ_READER set to a BBS type number, every input goes to that one reader instead.
// For the local log-on the input is what the sysop types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "door/dropfile/drop_file.h"
#include "door/setup/door_context.h"
#include "door/setup/node_config.h"
#include "fuzz/fuzz_node.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace {

struct Reader {
  uint8_t BbsType;
  const char* FileName;  // nullptr: the input is typed at the keyboard
};

constexpr Reader kReaders[] = {
    {vek::kBbsLocal, nullptr},          {vek::kBbsQuick, "DORINFO1.DEF"},
    {vek::kBbsRbbs, "DORINFO1.DEF"},    {vek::kBbsDoorSys, "DOOR.SYS"},
    {vek::kBbsPcb12, "PCBOARD.SYS"},    {vek::kBbsPcb14, "PCBOARD.SYS"},
    {vek::kBbsPcb15, "PCBOARD.SYS"},    {vek::kBbsPhoenix, "INFO.BBS"},
    {vek::kBbsWwiv, "CHAIN.TXT"},       {vek::kBbsCallinfo, "CALLINFO.BBS"},
    {vek::kBbsSpitfire, "SFDOORS.DAT"}, {vek::kBbs2am, "JUMPER.DAT"},
    {vek::kBbsTribbs, "TRIBBS.SYS"},
};

const Reader* fixed_reader = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  if (const char* type = std::getenv("VEK_FUZZ_READER")) {
    for (const Reader& reader : kReaders)
      if (reader.BbsType == std::atoi(type)) fixed_reader = &reader;
    if (fixed_reader == nullptr) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Reader* reader = fixed_reader;
  if (reader == nullptr) {
    if (size == 0) return 0;
    reader = &kReaders[data[0] % std::size(kReaders)];
    ++data;
    --size;
  }
  const std::string_view input = vek::AsText(data, size);
  if (reader->FileName != nullptr) vek::WriteNodeFile(reader->FileName, input);

  vek::StartRun();
  vek::TestHost host;
  host.StallLimit = 20;  // the keys run out: the log-on would wait for ever
  if (reader->FileName == nullptr) host.TypeKeys(input);
  const uint8_t bbs_type = reader->BbsType;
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
