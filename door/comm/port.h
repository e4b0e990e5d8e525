// The one port layer over the two drivers: a FOSSIL driver, or the door's own UART driver.
#pragma once

#include <array>
#include <cstdint>

namespace vek {

enum class DriverKind { Fossil, Internal };

struct PortLayerState {
  DriverKind Driver = DriverKind::Internal;
  uint8_t CurrentPort = 1;
  bool ExtendedFossil = false;
  uint16_t ReceiveBufferSize = 2048;
  uint16_t TransmitBufferSize = 2048;
};

extern PortLayerState& PortLayer;

void CommSelectFossil();
void CommSelectInternal();
void CommGetDefaultPorts(std::array<uint16_t, 4>& base, std::array<uint8_t, 4>& irq);
void CommSetPortTable(const std::array<uint16_t, 4>& base, const std::array<uint8_t, 4>& irq);
// True when the driver took the port (a FOSSIL that answered with its signature).
bool CommOpen(uint8_t port);
void CommSetSpeed(int32_t speed);
void CommSendChar(char c);
char CommReceiveChar();
bool CommCarrier();
bool CommCharAvailable();
void CommDrainOutput();
void CommPurgeOutput();
void CommClose(uint8_t port);

}  // namespace vek
