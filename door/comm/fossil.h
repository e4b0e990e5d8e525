// The calls the door makes to a resident FOSSIL driver through interrupt 14h.
#pragma once

#include <cstdint>

namespace vek {

struct FossilState {
  uint16_t FossilPortIndex = 0;  // the port as the FOSSIL counts it: 0 is COM1
};

extern FossilState& Fossil;

void FossilSend(char c);
bool FossilReceive(char& c);  // false and 0 when nothing is waiting; never waits
bool FossilCarrier();
bool FossilCharAvailable();
bool FossilInit();
void FossilDeinit();
void FossilFlushOutput();
void FossilPurgeOutput();
void FossilPurgeInput();
void FossilSetSpeed(int32_t speed);
// Bits 7-5 of the set-speed call's AL for a speed in bits per second.
uint8_t FossilSpeedCode(int32_t speed);

}  // namespace vek
