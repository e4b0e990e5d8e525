#include "door/comm/fossil.h"

#include "machine/interrupts.h"
#include "machine/per_run.h"

namespace vek {
namespace {

PerRun<FossilState> fossil_state;

constexpr uint16_t kFossilSignature = 0x1954;
constexpr uint8_t kEightNoneOne = 0x03;
constexpr uint8_t kDataReady = 0x01;      // in the line status (AH)
constexpr uint8_t kCarrierDetect = 0x80;  // in the modem status (AL)

Registers Call(uint8_t function, uint8_t al = 0) {
  Registers r;
  r.SetAH(function);
  r.SetAL(al);
  r.DX = Fossil.FossilPortIndex;
  Intr(0x14, r);
  return r;
}

}  // namespace

FossilState& Fossil = *fossil_state;

void FossilSend(char c) {
  Call(0x01, static_cast<uint8_t>(c));
}

bool FossilReceive(char& c) {
  c = 0;
  if (!(Call(0x03).AH() & kDataReady)) return false;
  c = static_cast<char>(Call(0x02).AL());
  return true;
}

bool FossilCarrier() {
  return (Call(0x03).AL() & kCarrierDetect) != 0;
}

bool FossilCharAvailable() {
  return (Call(0x03).AH() & kDataReady) != 0;
}

bool FossilInit() {
  Registers r;
  r.SetAH(0x04);
  r.BX = 0;
  r.DX = Fossil.FossilPortIndex;
  Intr(0x14, r);
  return r.AX == kFossilSignature;
}

void FossilDeinit() {
  Call(0x05);
}
void FossilFlushOutput() {
  Call(0x08);
}
void FossilPurgeOutput() {
  Call(0x09);
}
void FossilPurgeInput() {
  Call(0x0A);
}

uint8_t FossilSpeedCode(int32_t speed) {
  switch (speed) {
    case 300:
    case 57600:
      return 0x40;
    case 600:
    case 76800:
      return 0x60;
    case 1200:
    case 115200:
      return 0x80;
    case 2400:
      return 0xA0;
    case 4800:
      return 0xC0;
    case 9600:
      return 0xE0;
    case 38400:
      return 0x20;
    default:  // 19200 and every speed the call cannot name
      return 0x00;
  }
}

void FossilSetSpeed(int32_t speed) {
  Call(0x00, static_cast<uint8_t>(FossilSpeedCode(speed) | kEightNoneOne));
}

}  // namespace vek
