// The door's console for fuzz targets that drive it directly: a local screen as the start-up
// leaves it and, for a remote call, a caller on COM1 whose bytes are the fuzzer's.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/base/door_context.h"
#include "door/console/input.h"
#include "host/test/test_host.h"
#include "runtime/crt.h"
#include "tests/support/comm_line.h"
#include "tests/support/fake_wire.h"

namespace vek {

// How the fuzzer's first byte sets the console up.
struct FuzzConsole {
  bool Remote = false;
  bool Fossil = false;
  bool StatusLine = false;
  bool Stacking = false;
  bool HangUpWhenDone = false;  // the caller hangs up once the bytes run out
  uint8_t DisplayMode = 0;

  static FuzzConsole FromByte(uint8_t bits) {
    return FuzzConsole{(bits & 0x01) != 0, (bits & 0x02) != 0, (bits & 0x04) != 0,
                       (bits & 0x08) != 0, (bits & 0x10) != 0, static_cast<uint8_t>(bits >> 5)};
  }
};

// Inside a program run: the console and, for a remote call, the caller's line opened.
inline void StartFuzzConsole(const FuzzConsole& setup) {
  CrtInit();
  Door.LocalMode = !setup.Remote;
  Door.LocalColor = true;
  Door.ScreenRows = 25;
  Door.DefaultForeground = Door.CurrentForeground = Door.LocalForeground = 7;
  Door.DefaultBackground = Door.CurrentBackground = Door.LocalBackground = 0;
  Door.StatusForeground = 7;
  Door.StatusBackground = 1;
  Input.CommandStackingEnabled = setup.Stacking;
  Door.StatusLineEnabled = setup.StatusLine;
  Door.DisplayMode = static_cast<vek::DisplayMode>(setup.DisplayMode);
  Door.TimeAllowed = 5;
  Door.StartTime = ClockTime{12, 0, 0};
  Door.UserFirstName = "JOE";
  Door.UserLastName = "CALLER";
  Door.NodeNumber = 1;
  Window(1, 1, 80, 24);
  if (setup.Remote)
    OpenCallersLine(setup.Fossil ? DriverKind::Fossil : DriverKind::Internal, 19200);
}

// The caller's wire on the host; the carrier drops once the bytes are gone when asked to.
inline void ConnectFuzzCaller(TestHost& host, FakeWire& wire, std::string_view bytes,
                              bool hang_up_when_done) {
  wire.Type(bytes);
  if (hang_up_when_done) {
    wire.OnReceive = [](FakeWire& far) {
      if (far.Incoming.empty()) far.CarrierOn = false;
    };
  }
  host.SetWire(1, &wire);
}

}  // namespace vek
