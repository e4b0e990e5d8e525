// Interrupt 14h as a resident FOSSIL driver answers it (revision 5 of the interface): ports
// 0-3 are COM1-COM4 on the host's wires, each with bounded buffers of its own both ways.
// A port is usable whether or not this run initialised it, as a BBS leaves it for a door.
// The calls that wait give the time back to the host and stop waiting when the carrier
// drops, so a dead line never holds the program; a wait for a far end that takes nothing
// ends after kGiveUpMilliseconds without progress (what waits is then given up, and so is
// what follows while the far end still takes nothing), and after Ctrl-Break at once.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "machine/byte_ring.h"
#include "machine/com_wire.h"
#include "machine/fossil_interface.h"
#include "machine/host.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/port_io.h"

namespace vek {
namespace {

constexpr int kPorts = 4;
constexpr size_t kBufferSize = 4096;
constexpr uint8_t kRevision = 5;
constexpr uint64_t kGiveUpMilliseconds = 2000;
constexpr uint64_t kProbeMilliseconds = 100;  // how often a given-up wire is tried
// What function 07h tells of the timer: the user tick interrupt and its rate.
constexpr uint8_t kUserTimerInterrupt = 0x1C;
constexpr uint8_t kTicksPerSecond = 18;
constexpr uint16_t kMillisecondsPerTick = 55;

using namespace fossil;

struct FossilPort {
  bool WireKnown = false;  // the host was asked for the wire
  ComWire* Wire = nullptr;
  ByteRing Input{kBufferSize};
  ByteRing Output{kBufferSize};
  bool GivenUp = false;      // the far end took nothing for too long: output is not waited for
  uint64_t ProbeAt = 0;      // when a given-up wire is tried again
  uint64_t SeenNews = 0;     // the wire's news when it was last read
  bool WireDrained = false;  // ... and it then gave nothing
};

struct FossilDriver {
  std::array<FossilPort, kPorts> Ports;
  bool AnyWire = false;  // some port in use has a wire to keep moving
};

PerRun<FossilDriver> fossil_driver;
FossilDriver& Driver = *fossil_driver;

FossilPort* PortOf(const Registers& r) {
  if (r.DX >= kPorts) return nullptr;
  FossilPort& port = Driver.Ports[r.DX];
  if (!port.WireKnown) {
    port.WireKnown = true;
    port.Wire = TheHost().Wire(r.DX + 1);
    if (port.Wire != nullptr) Driver.AnyWire = true;
  }
  return &port;
}

bool Carrier(const FossilPort& port) {
  return port.Wire != nullptr && port.Wire->Carrier();
}

// A wire given up (or any after Ctrl-Break) is tried again now and then, not at every call:
// a refusal would make the host wait for it.
bool MayOffer(FossilPort& port) {
  if (!port.GivenUp && !CtrlBreakRaised()) return true;
  const uint64_t now = TheHost().Milliseconds();
  if (now < port.ProbeAt) return false;
  port.ProbeAt = now + kProbeMilliseconds;
  return true;
}

// Gives how many bytes the wire took.
size_t PumpOutput(FossilPort& port) {
  if (port.Wire == nullptr || port.Output.Empty() || !MayOffer(port)) return 0;
  size_t moved = 0;
  while (!port.Output.Empty()) {
    const std::span<const uint8_t> bytes = port.Output.Front();
    const size_t taken = std::min(port.Wire->Transmit(bytes.data(), bytes.size()), bytes.size());
    port.Output.Drop(taken);
    moved += taken;
    if (taken < bytes.size()) break;
  }
  if (moved > 0) port.GivenUp = false;
  return moved;
}

void PumpInput(FossilPort& port) {
  if (port.Wire == nullptr) return;
  // A wire that gave nothing, with no news since, has nothing more: every status call
  // comes here.
  const uint64_t news = port.Wire->News();
  if (news == port.SeenNews && port.WireDrained) return;
  port.SeenNews = news;
  port.WireDrained = false;
  while (!port.Input.Full()) {
    const std::span<uint8_t> room = port.Input.FreeSpan();
    const size_t got = std::min(port.Wire->Receive(room.data(), room.size()), room.size());
    port.Input.Commit(got);
    if (got < room.size()) {
      // A short answer is not an empty wire (a telnet line gives a chunk at a time): only
      // nothing at all is.
      port.WireDrained = got == 0;
      break;
    }
  }
}

bool OutputGone(const FossilPort& port) {
  return port.Output.Empty() && (port.Wire == nullptr || port.Wire->TransmitEmpty());
}

uint16_t Status(const FossilPort& port) {
  uint8_t line = 0;
  if (!port.Input.Empty()) line |= kDataReady;
  if (!port.Output.Full()) line |= kRoomToSend;
  if (OutputGone(port)) line |= kOutputEmpty;
  const uint8_t modem = Carrier(port) ? kAlwaysSet | kCarrierDetect : kAlwaysSet;
  return Registers::Pair(line, modem);
}

// One turn of a wait, at most this long: the host has the time, and the rest of the machine
// carries on.
void WaitTurn(uint64_t at_most_milliseconds) {
  TheHost().WaitForWire(static_cast<uint32_t>(std::max<uint64_t>(at_most_milliseconds, 1)));
  PassTime();
}

// A wait for a byte from the far end has no end of its own: it looks at the carrier this
// often.
constexpr uint64_t kReceiveTurnMilliseconds = 100;

// Waits while the output is not `done`, for as long as the far end keeps taking bytes; false
// when the wait was given up (no carrier, Ctrl-Break, or no progress for too long).
template <class Done>
bool WaitForOutput(FossilPort& port, Done done) {
  uint64_t progress_at = TheHost().Milliseconds();
  size_t pending = port.Wire->TransmitPending();
  while (!done()) {
    if (!Carrier(port) || port.GivenUp || CtrlBreakRaised()) return false;
    const uint64_t waited = TheHost().Milliseconds() - progress_at;
    if (waited >= kGiveUpMilliseconds) {
      port.GivenUp = true;
      return false;
    }
    WaitTurn(kGiveUpMilliseconds - waited);
    const size_t moved = PumpOutput(port);
    const size_t now_pending = port.Wire->TransmitPending();
    if (moved > 0 || now_pending < pending) progress_at = TheHost().Milliseconds();
    pending = now_pending;
  }
  return true;
}

void SetSpeed(FossilPort& port, uint8_t settings) {
  if (port.Wire == nullptr) return;
  port.Wire->SetLine(kSpeeds[settings >> kSpeedShift],
                     static_cast<uint8_t>(kShortestWord + (settings & kWordLengthBits)),
                     kParities[(settings >> kParityShift) & kParityBits],
                     (settings & kTwoStopBits) ? 2 : 1);
}

void Send(FossilPort& port, uint8_t byte) {
  if (port.Wire == nullptr) return;
  PumpOutput(port);
  if (port.Output.Full() && !WaitForOutput(port, [&] { return !port.Output.Full(); })) return;
  if (port.Output.Empty() && MayOffer(port) && port.Wire->Transmit(&byte, 1) == 1) return;
  port.Output.Push(&byte, 1);
}

bool SendWithoutWaiting(FossilPort& port, uint8_t byte) {
  if (port.Wire == nullptr) return false;
  PumpOutput(port);
  if (port.Output.Full()) return false;
  if (port.Output.Empty() && port.Wire->Transmit(&byte, 1) == 1) return true;
  port.Output.Push(&byte, 1);
  return true;
}

uint16_t Receive(FossilPort& port) {
  PumpInput(port);
  while (port.Input.Empty()) {
    if (!Carrier(port)) return 0;
    WaitTurn(kReceiveTurnMilliseconds);
    PumpInput(port);
  }
  uint8_t byte = 0;
  port.Input.Pop(&byte, 1);
  return byte;
}

void FlushOutput(FossilPort& port) {
  if (port.Wire == nullptr) return;
  PumpOutput(port);
  WaitForOutput(port, [&] { return OutputGone(port); });
}

void Initialize(FossilPort& port, Registers& r) {
  if (port.Wire == nullptr) return;  // no signature: this port is not ours
  port.Wire->SetModemControl(true, true);
  r.AX = kSignature;
  r.SetBL(kHighestFunction);
  r.SetBH(kRevision);
}

}  // namespace

void FossilService(Registers& r) {
  FossilPort* port = PortOf(r);
  if (port == nullptr) return;
  switch (r.AH()) {
    case kSetSpeed:
      SetSpeed(*port, r.AL());
      r.AX = Status(*port);
      break;
    case kSend:
      Send(*port, r.AL());
      r.AX = Status(*port);
      break;
    case kReceive:
      r.AX = Receive(*port);
      break;
    case kStatus:
      PumpOutput(*port);
      // What the wire holds waits there until there is nothing here to report.
      if (port->Input.Empty()) PumpInput(*port);
      r.AX = Status(*port);
      break;
    case kInitialize:
      Initialize(*port, r);
      break;
    case kDeinitialize:
      break;  // DTR stays as it is, so the modem keeps the line
    case kSetDtr:
      if (port->Wire != nullptr) port->Wire->SetModemControl((r.AL() & kRaiseDtr) != 0, true);
      break;
    case kTimerTick:
      r.SetAL(kUserTimerInterrupt);
      r.SetAH(kTicksPerSecond);
      r.DX = kMillisecondsPerTick;
      break;
    case kFlushOutput:
      FlushOutput(*port);
      break;
    case kPurgeOutput:
      port->Output.Clear();
      if (port->Wire != nullptr) port->Wire->PurgeTransmit();
      break;
    case kPurgeInput:
      port->Input.Clear();
      if (port->Wire != nullptr) port->Wire->PurgeReceive();
      break;
    case kSendWithoutWait:
      r.AX = SendWithoutWaiting(*port, r.AL()) ? 1 : 0;
      break;
    case kPeek:
      PumpInput(*port);
      r.AX = port->Input.Empty() ? kNothingToPeek : port->Input.Front()[0];
      break;
    default:
      break;
  }
}

void FossilPassTime() {
  if (!Driver.AnyWire) return;
  for (FossilPort& port : Driver.Ports) {
    if (port.Wire == nullptr) continue;
    PumpOutput(port);
    PumpInput(port);
  }
}

}  // namespace vek
