// A whole call driven by a caller who sends any bytes: the door started as a BBS starts it
// (DOOR.SYS naming COM1), on the test host's virtual clock. Byte 0 picks the driver (bit 0:
// FOSSIL), the caller's graphics (bits 1-2), and whether the caller hangs up once the bytes
// are sent (bit 3); otherwise the door's time limit or the stall limit ends the call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_node.h"
#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/fake_wire.h"

namespace {

constexpr std::string_view kGraphics[] = {"GR", "NG", "7E", "RIP"};

// The DOOR.SYS of a caller with one minute left.
std::string DoorSys(std::string_view graphics) {
  std::string lines[21];
  lines[1] = "COM1:";
  lines[5] = "19200";
  lines[10] = "Joe Caller";
  lines[15] = "100";
  lines[19] = "1";
  lines[20] = std::string(graphics);
  std::string text;
  for (int i = 1; i <= 20; ++i) text += lines[i] + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  vek::WriteNodeFile(
      "VEKBBS.DAT",
      ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  const std::string_view bytes = vek::AsText(data + 1, size - 1);
  vek::WriteNodeFile("VEK1.CTL", std::string("BBSTYPE DOORSYS\r\nSYSOPFIRST Sam\r\n") +
                                     ((setup & 0x01) != 0 ? "FOSSIL\r\n" : ""));
  vek::WriteNodeFile("DOOR.SYS", DoorSys(kGraphics[(setup >> 1) & 3]));
  for (std::string_view file :
       {"VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC"})
    vek::WriteNodeFile(file, "");

  vek::StartRun();
  vek::TestHost host;
  // Enough idle calls for every byte to arrive; the minute the caller has left ends sooner.
  host.StallLimit = 200 + 4 * size;
  vek::FakeWire caller;
  caller.Type(bytes);
  // What the door sends is not looked at; the far end keeps only a little of it.
  caller.OnReceive = [hang_up = (setup & 0x08) != 0](vek::FakeWire& far) {
    if (far.Sent.size() > 65536) far.Sent.clear();
    if (hang_up && far.Incoming.empty()) far.CarrierOn = false;
  };
  host.SetWire(1, &caller);
  vek::RunProgram(vek::ProgramBody, {"VEKBBS.EXE", "/M1"});
  host.SetWire(1, nullptr);
  return 0;
}
