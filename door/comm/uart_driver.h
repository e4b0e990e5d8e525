// The door's own interrupt-driven driver for an 8250/16450/16550-family UART: ring buffers
// that the interrupt handler fills and empties, the port's IRQ hooked into the 8259s.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vek {

enum UartFlag : uint8_t {
  kReceiveEmpty = 0x01,
  kReceiveFull = 0x02,
  kTransmitEmpty = 0x04,
  kTransmitFull = 0x08,
  kReceiveLost = 0x10,
  kTransmitRefused = 0x20,
};

enum class UartBuffers { Input, Output, Both };

struct UartPortState {
  uint16_t Base = 0;
  uint8_t Irq = 0;
  bool Open = false;
  std::vector<uint8_t> ReceiveBuffer;
  std::vector<uint8_t> TransmitBuffer;
  uint16_t ReceiveSize = 0;
  uint16_t TransmitSize = 0;
  uint16_t ReceiveWrite = 0, ReceiveRead = 0;
  uint16_t TransmitWrite = 0, TransmitRead = 0;
  uint8_t Flags = kReceiveEmpty | kTransmitEmpty;
};

struct UartDriverState {
  static constexpr int kPorts = 4;
  static constexpr std::array<uint16_t, kPorts> kDefaultBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  static constexpr std::array<uint8_t, kPorts> kDefaultIrq = {4, 3, 4, 3};

  std::array<UartPortState, kPorts> Ports;  // element 0 is port 1
  std::array<void (*)(), 16> SavedVectors = {};
  uint8_t SavedInterruptEnable = 0;
  bool SlaveIrq = false;
};

extern UartDriverState& Uart;

bool UartOpen(uint8_t port, uint16_t receive_size, uint16_t transmit_size);
void UartClose(uint8_t port);
void UartCloseAll();
void UartSetLine(uint8_t port, int32_t speed, uint8_t data_bits, char parity, uint8_t stop_bits);
char UartReadChar(uint8_t port);
void UartWriteChar(uint8_t port, char c);
void UartFlush(uint8_t port, UartBuffers which);
void UartDrain(uint8_t port);
bool UartCtsOff(uint8_t port);
bool UartTransmitterBusy(uint8_t port);
bool UartCarrier(uint8_t port);
void UartInterruptHandler();

}  // namespace vek
