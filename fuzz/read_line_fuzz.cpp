// Lines and keys read while a caller sends any bytes and the sysop presses any keys, the
// function keys among them (help line, chat, time, eject). Byte 0 sets the console up; the
// rest is split between the caller and the sysop: each byte's top bit sends it to the
// sysop, where values 80h to 8Fh press F1..F10 (or pause) and the others type a character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/console/input.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/fuzz_node.h"
#include "machine/per_run.h"
#include "runtime/program.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vek::EnterFuzzNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const vek::FuzzConsole setup = vek::FuzzConsole::FromByte(data[0]);
  vek::StartRun();
  vek::TestHost host;
  host.StallLimit = 50;
  std::string caller;
  for (size_t i = 1; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte < 0x80 && setup.Remote) {
      caller.push_back(static_cast<char>(byte));
    } else if (byte >= 0x80 && byte <= 0x89) {
      host.PressFunctionKey(byte - 0x80 + 1);
    } else if (byte >= 0x8A && byte <= 0x8F) {
      host.PauseIdles(byte - 0x89);
    } else {
      host.TypeKeys(std::string(1, static_cast<char>(byte & 0x7F)));
    }
  }
  vek::FakeWire wire;
  vek::ConnectFuzzCaller(host, wire, caller, setup.HangUpWhenDone);
  vek::RunProgram(
      [&] {
        vek::StartFuzzConsole(setup);
        for (int i = 0; i < 1000; ++i) {
          if ((i & 1) == 0) {
            vek::ConsoleReadLine();
          } else {
            vek::ReadFilteredKey();
          }
        }
      },
      {"VEKBBS.EXE"});
  host.SetWire(1, nullptr);
  return 0;
}
