#include "door/comm/fossil.h"

#include <cstddef>
#include <iterator>

#include "machine/fossil_interface.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"

namespace vek {
namespace {

PerRun<FossilState> fossil_state;

// The speeds above 38400 have no code of their own: a FOSSIL that knows them takes them as
// the codes of these.
struct SpeedAlias {
  int32_t Speed;
  int32_t CodedAs;
};
constexpr SpeedAlias kHighSpeeds[] = {{57600, 300}, {76800, 600}, {115200, 1200}};

Registers Call(uint8_t function, uint8_t al = 0) {
  Registers r;
  r.SetAH(function);
  r.SetAL(al);
  r.DX = Fossil.FossilPortIndex;
  Intr(fossil::kInterrupt, r);
  return r;
}

}  // namespace

FossilState& Fossil = *fossil_state;

void FossilSend(char c) {
  Call(fossil::kSend, static_cast<uint8_t>(c));
}

bool FossilReceive(char& c) {
  c = 0;
  if (!(Call(fossil::kStatus).AH() & fossil::kDataReady)) return false;
  c = static_cast<char>(Call(fossil::kReceive).AL());
  return true;
}

bool FossilCarrier() {
  return (Call(fossil::kStatus).AL() & fossil::kCarrierDetect) != 0;
}

bool FossilCharAvailable() {
  return (Call(fossil::kStatus).AH() & fossil::kDataReady) != 0;
}

bool FossilInit() {
  Registers r;
  r.SetAH(fossil::kInitialize);
  r.BX = 0;
  r.DX = Fossil.FossilPortIndex;
  Intr(fossil::kInterrupt, r);
  return r.AX == fossil::kSignature;
}

void FossilDeinit() {
  Call(fossil::kDeinitialize);
}
void FossilFlushOutput() {
  Call(fossil::kFlushOutput);
}
void FossilPurgeOutput() {
  Call(fossil::kPurgeOutput);
}
void FossilPurgeInput() {
  Call(fossil::kPurgeInput);
}

uint8_t FossilSpeedCode(int32_t speed) {
  for (const SpeedAlias& alias : kHighSpeeds)
    if (speed == alias.Speed) speed = alias.CodedAs;
  for (size_t code = 0; code < std::size(fossil::kSpeeds); ++code)
    if (speed == static_cast<int64_t>(fossil::kSpeeds[code]))
      return static_cast<uint8_t>(code << fossil::kSpeedShift);
  return 0;  // 19200, and every speed the call cannot name
}

void FossilSetSpeed(int32_t speed) {
  Call(fossil::kSetSpeed, static_cast<uint8_t>(FossilSpeedCode(speed) | fossil::kEightNoneOne));
}

}  // namespace vek
