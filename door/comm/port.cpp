#include "door/comm/port.h"

#include "door/comm/fossil.h"
#include "door/comm/uart_driver.h"
#include "machine/call_record.h"
#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/serial_hardware.h"
#include "runtime/program.h"

namespace vek {
namespace {
PerRun<PortLayerState> port_layer;

bool UsesFossil() {
  return PortLayer.Driver == DriverKind::Fossil;
}
}  // namespace

PortLayerState& PortLayer = *port_layer;

void CommSelectFossil() {
  PortLayer.Driver = DriverKind::Fossil;
}
void CommSelectInternal() {
  PortLayer.Driver = DriverKind::Internal;
}

void CommGetDefaultPorts(std::array<uint16_t, 4>& base, std::array<uint8_t, 4>& irq) {
  base = UartDriverState::kDefaultBase;
  irq = UartDriverState::kDefaultIrq;
}

void CommSetPortTable(const std::array<uint16_t, 4>& base, const std::array<uint8_t, 4>& irq) {
  for (size_t i = 0; i < Uart.Ports.size(); ++i) {
    Uart.Ports[i].Base = base[i];
    Uart.Ports[i].Irq = irq[i];
    // The PC under the door is built as the table says, as the sysop's DOS PC was jumpered
    // for it: a node configuration carried over with PORT lines finds its cards there.
    JumperSerialCard(static_cast<uint8_t>(i + 1), base[i], irq[i]);
  }
}

bool CommOpen(uint8_t port) {
  PortLayer.CurrentPort = port;
  if (UsesFossil()) {
    Fossil.FossilPortIndex = static_cast<uint16_t>(port - 1);
    if (PortLayer.ExtendedFossil) {
      // The BBS left the FOSSIL ready: it is used as it is.
      FossilPurgeOutput();
      FossilPurgeInput();
      return true;
    }
    FossilDeinit();
    return FossilInit();
  }
  UartCloseAll();
  return UartOpen(port, PortLayer.ReceiveBufferSize, PortLayer.TransmitBufferSize);
}

void CommSetSpeed(int32_t speed) {
  if (UsesFossil()) {
    if (!PortLayer.ExtendedFossil) FossilSetSpeed(speed);
    return;
  }
  UartSetLine(PortLayer.CurrentPort, speed, 8, 'N', 1);
}

void CommSendChar(char c) {
  if (UsesFossil()) {
    FossilSend(c);
    return;
  }
  // No time limit: while the carrier holds, the door waits for the modem.
  while (UartCtsOff(PortLayer.CurrentPort) || UartTransmitterBusy(PortLayer.CurrentPort)) {
    if (!CommCarrier()) {
      CallEnds("carrier lost");
      Halt(0);
    }
    Tick();
  }
  UartWriteChar(PortLayer.CurrentPort, c);
}

char CommReceiveChar() {
  if (UsesFossil()) {
    char c = 0;
    FossilReceive(c);
    return c;
  }
  return UartReadChar(PortLayer.CurrentPort);
}

bool CommCarrier() {
  return UsesFossil() ? FossilCarrier() : UartCarrier(PortLayer.CurrentPort);
}

bool CommCharAvailable() {
  if (UsesFossil()) return FossilCharAvailable();
  const uint8_t port = PortLayer.CurrentPort;
  return port >= 1 && port <= Uart.Ports.size() && !(Uart.Ports[port - 1].Flags & kReceiveEmpty);
}

void CommDrainOutput() {
  if (UsesFossil()) {
    FossilFlushOutput();
  } else {
    UartDrain(PortLayer.CurrentPort);
  }
}

void CommPurgeOutput() {
  if (UsesFossil()) {
    FossilPurgeOutput();
  } else {
    UartFlush(PortLayer.CurrentPort, UartBuffers::Output);
  }
}

void CommClose(uint8_t port) {
  if (UsesFossil()) {
    FossilDeinit();
  } else {
    UartClose(port);
  }
}

}  // namespace vek
