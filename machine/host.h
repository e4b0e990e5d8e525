// What the emulated PC needs from the world outside it: the clock, a way to wait, the
// sysop's terminal and the file system. host/ provides the real one and the test one.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

class ComWire;
class DosFileSystem;

struct HostDateTime {
  uint16_t Year = 1995;
  uint8_t Month = 1;
  uint8_t Day = 1;
  uint8_t DayOfWeek = 0;  // 0 = Sunday
  uint8_t Hour = 0;
  uint8_t Minute = 0;
  uint8_t Second = 0;
  uint8_t Hundredths = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual HostDateTime Now() = 0;
  // A clock in milliseconds that only moves forward, for how long the machine has waited.
  virtual uint64_t Milliseconds() = 0;
  // A pause: time passes, input that arrives meanwhile is collected.
  virtual void Delay(uint32_t milliseconds) = 0;
  // The program gives the rest of its time slice back: the host may wait for input, and
  // wakes when input arrives or a wire can take what waits for it.
  virtual void Idle() = 0;
  // The machine itself waits for a wire (a FOSSIL call that waits for room or for a byte):
  // until a wire can take more or has news, input arrives, or at most this long.
  virtual void WaitForWire(uint32_t at_most_milliseconds) = 0;
  // Collects input that has arrived, at a rate of the host's choosing, and brings the
  // sysop's view up to date. Waits only while a wire refused bytes, until it takes more.
  virtual void Poll() = 0;
  virtual void Beep() = 0;
  virtual DosFileSystem& Files() = 0;
  // The far end of COM port 1..4, or nullptr when the port has no wire.
  virtual ComWire* Wire(int /*port*/) { return nullptr; }
  // A drop file names the descriptor the BBS handed the caller over on (DOOR32.SYS gives a
  // Windows door its open handle so): the host wires the port to it, unless the port is
  // wired already.
  virtual void OfferHandle(int /*port*/, int32_t /*handle*/) {}
  // Whether the one who started the door named a wire for COM port 1..4: then the door is
  // meant to serve a caller, and a drop file that names no port is an error, not a local run.
  virtual bool WireGiven(int /*port*/) { return false; }
  // For a node check, without opening anything: whether the wire of COM port 1..4 (the one
  // given, or the port's own serial device) looks usable. `what` names the wire, or says what
  // is wrong with it and how to mend that.
  virtual bool CheckWire(int /*port*/, std::string& what) {
    what = "this host has no wires";
    return false;
  }
  // The cursor leaves a row of the screen (0-based) by a line feed: the line it holds is
  // finished, for a host that keeps a log of the screen.
  virtual void LineShown(int /*row*/) {}
  // The program cleared its screen (its text window): the lines that follow are a new screen.
  virtual void ScreenCleared() {}
};

// The host the machine runs on. A run without an attached host is a programming error.
// Asked for at every turn of a busy loop, so it is found inline.
void AttachHost(Host* host);
extern Host* AttachedHost;
[[noreturn]] void NoHostAttached();
inline Host& TheHost() {
  if (AttachedHost == nullptr) [[unlikely]]
    NoHostAttached();
  return *AttachedHost;
}

}  // namespace vek
