// The FOSSIL interface as a program calls it: interrupt 14h with the function in AH and the
// port (0 = COM1) in DX, and the bits and codes of what goes in and comes back.
#pragma once

#include <cstdint>

namespace vek::fossil {

inline constexpr uint8_t kInterrupt = 0x14;

// The functions, by their numbers in AH.
inline constexpr uint8_t kSetSpeed = 0x00;    // AL: speed code and line format
inline constexpr uint8_t kSend = 0x01;        // AL: the byte; waits for room
inline constexpr uint8_t kReceive = 0x02;     // gives the byte in AL; waits for one
inline constexpr uint8_t kStatus = 0x03;      // line status in AH, modem status in AL
inline constexpr uint8_t kInitialize = 0x04;  // AX gives kSignature when the port is ours
inline constexpr uint8_t kDeinitialize = 0x05;
inline constexpr uint8_t kSetDtr = 0x06;       // AL: kRaiseDtr or 0
inline constexpr uint8_t kTimerTick = 0x07;    // the tick interrupt and its rate
inline constexpr uint8_t kFlushOutput = 0x08;  // waits until what was sent has gone
inline constexpr uint8_t kPurgeOutput = 0x09;
inline constexpr uint8_t kPurgeInput = 0x0A;
inline constexpr uint8_t kSendWithoutWait = 0x0B;  // AX gives 1 when the byte was taken
inline constexpr uint8_t kPeek = 0x0C;             // the next byte, or kNothingToPeek
inline constexpr uint8_t kHighestFunction = kPeek;

inline constexpr uint16_t kSignature = 0x1954;
inline constexpr uint8_t kRaiseDtr = 0x01;
inline constexpr uint16_t kNothingToPeek = 0xFFFF;

// The status: line status in AH, modem status in AL.
inline constexpr uint8_t kDataReady = 0x01;      // AH
inline constexpr uint8_t kRoomToSend = 0x20;     // AH
inline constexpr uint8_t kOutputEmpty = 0x40;    // AH
inline constexpr uint8_t kAlwaysSet = 0x08;      // AL
inline constexpr uint8_t kCarrierDetect = 0x80;  // AL

// Function 00h's AL: the speed code in bits 7-5, the parity in bits 4-3, two stop bits in
// bit 2, and the word length less 5 in bits 1-0.
inline constexpr uint8_t kSpeedShift = 5;
inline constexpr uint8_t kParityShift = 3;
inline constexpr uint8_t kParityBits = 0x03;  // after the shift: none, odd, none, even
inline constexpr uint8_t kTwoStopBits = 0x04;
inline constexpr uint8_t kWordLengthBits = 0x03;
inline constexpr uint8_t kShortestWord = 5;
inline constexpr uint8_t kEightNoneOne = kWordLengthBits;

// The speed of each code of function 00h, the code's index.
inline constexpr uint32_t kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
inline constexpr char kParities[4] = {'N', 'O', 'N', 'E'};

}  // namespace vek::fossil
